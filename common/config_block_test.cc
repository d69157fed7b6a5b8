/*
 * Checks that two passes over a block see the same lines and leave the reader after the end line.
 * Also checks that a read error comes back through ReadBlockPass.
 */
#include "common/config_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

TEST(ConfigBlockTest, TwoPassesOverTheSameLinesThenAfterTheEnd) {
  // Only the first end line closes a block; in the last case the second "end" is read afterwards
  // as an ordinary line.
  struct Case {
    std::string text;   // after the block keyword line
    std::string lines;  // what each pass sees, joined with "|"
    std::string next;   // the line read after the second pass
  } cases[] = {
      {"a 1\r\n\tb 2\r\n  End \t\r\nAFTER\r\n", "a 1|\tb 2", "AFTER"},
      {"END\r\nAFTER\r\n", "", "AFTER"},
      {"a\r\n\r\n;x\r\nb", "a||;x|b", "<eof>"},  // no end line
      {"a\nend\nend\n", "a", "end"},
  };
  for (const Case& c : cases) {
    TempDir t;
    WriteFile(t / "x.cfg", "BEGIN_X\r\n" + c.text);
    ConfigReader r;
    int err = 0;
    ASSERT_TRUE(OpenConfig(t / "x.cfg", &r, &err));
    std::string line;
    // Consumes the BEGIN_X line so that BeginBlock marks the line after it.
    ASSERT_TRUE(NextConfigLine(&r, &line, &err));
    ConfigBlock block = BeginBlock(&r);
    // The second pass must seek back to the block's start and see what the first pass saw.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::string> seen;
      ASSERT_TRUE(ReadBlockPass(
          &block, [&](std::string_view l) { seen.emplace_back(l); }, &err));
      std::string joined;
      for (size_t i = 0; i < seen.size(); ++i) {
        joined += (i ? "|" : "") + seen[i];
      }
      EXPECT_EQ(c.lines, joined) << c.text << " pass " << pass;
    }
    // A false NextConfigLine leaves `next` as it was, so "<eof>" shows the file ended with the
    // block.
    std::string next = "<eof>";
    NextConfigLine(&r, &next, &err);
    EXPECT_EQ(c.next, next) << c.text;
    CloseConfig(&r);
  }
}

TEST(ConfigBlockTest, ReadErrorComesBack) {
  TempDir t;
  WriteFile(t / "x.cfg", "BEGIN_X\r\n");
  ConfigReader r;
  int err = 0;
  ASSERT_TRUE(OpenConfig(t / "x.cfg", &r, &err));
  // With no line read yet, the block starts at offset 0.
  ConfigBlock block = BeginBlock(&r);
  // Every read fails with 57, and ReadBlockPass must hand that number back in err.
  host::SetFaultHook([](host::Op op, std::string_view) {
    return op == host::Op::kRead ? 57 : 0;
  });
  const bool ok = ReadBlockPass(
      &block, [](std::string_view) {}, &err);
  // The hook is cleared so that later tests read normally.
  host::SetFaultHook(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(57, err);
  CloseConfig(&r);
}

}  // namespace
}  // namespace gw
