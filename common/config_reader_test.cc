/*
 * Tests the configuration reader's line ends: CR LF, LF, a lone CR, empty input, a line longer
 * than a chunk, and a CR LF split across chunks. It also covers seeking back for a second pass,
 * keyword splitting with text and number values, block end lines, and open and read failures.
 */
#include "common/config_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Collects every line of `bytes`, expecting the reading to end without an error.
std::vector<std::string> Lines(const std::string& bytes) {
  TempDir t;
  WriteFile(t / "x.cfg", bytes);
  ConfigReader r;
  int err;
  EXPECT_TRUE(OpenConfig(t / "x.cfg", &r, &err));
  std::vector<std::string> lines;
  std::string line;
  while (NextConfigLine(&r, &line, &err)) lines.push_back(line);
  EXPECT_EQ(0, err);
  CloseConfig(&r);
  return lines;
}

TEST(ConfigReaderTest, LineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(V({"A 1", "", "B"}), Lines("A 1\r\n\r\nB\r\n"));
  EXPECT_EQ(V({"A 1", "B"}), Lines("A 1\nB"));
  // A CR not followed by a LF stays in the line.
  EXPECT_EQ(V({"A\r1"}), Lines("A\r1\r\n"));
  EXPECT_EQ(V({}), Lines(""));
  // A lone LF makes one empty line; an empty file makes none.
  EXPECT_EQ(V({""}), Lines("\n"));
  std::string big(10000, 'x');
  // A 10000-byte line spans several 4096-byte chunks.
  EXPECT_EQ(V({big, "y"}), Lines(big + "\r\ny"));
  // CR and LF on the two sides of a read boundary.
  std::string edge(4095, 'x');
  // 4095 bytes plus the CR fill the first chunk and the LF opens the next, yet the CR must still
  // be removed.
  EXPECT_EQ(V({edge, "y"}), Lines(edge + "\r\ny\r\n"));
}

TEST(ConfigReaderTest, SeekBackForASecondPass) {
  TempDir t;
  std::string text = "BEGIN_X\r\n";
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteFile(t / "x.cfg", text);
  ConfigReader r;
  int err;
  ASSERT_TRUE(OpenConfig(t / "x.cfg", &r, &err));
  std::string line;
  ASSERT_TRUE(NextConfigLine(&r, &line, &err));
  int64_t mark = ConfigTell(r);
  // 1500 lines run past the first chunk, so the seek must go back before bytes already dropped
  // from the buffer.
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(NextConfigLine(&r, &line, &err));
  EXPECT_EQ("line 1499", line);
  ASSERT_TRUE(ConfigSeek(&r, mark, &err));
  ASSERT_TRUE(NextConfigLine(&r, &line, &err));
  EXPECT_EQ("line 0", line);
  CloseConfig(&r);
}

TEST(ConfigReaderTest, SplitLines) {
  struct {
    const char* line;
    bool keyword_line;
    const char* keyword;
    const char* text;
    int number;
  } cases[] = {
      {"", false, "", "", 0},
      {";comment", false, "", "", 0},
      {" ;comment", true, "", ";comment", 0},
      {"   ", true, "", "", 0},
      {"logfile   news.log  ", true, "LOGFILE", "news.log", 0},
      {"QUIET ignored text", true, "QUIET", "ignored text", 0},
      {"MAXFILES 12abc", true, "MAXFILES", "12abc", 12},
      {"MAXFILES abc", true, "MAXFILES", "abc", 0},
      {"INFILES\tC:\\IN\\*.*", true, "INFILES\tC:\\IN\\*.*", "", 0},
      {"ALIAS \ta b\t ", true, "ALIAS", "\ta b\t", 0},
      {"QUIET", true, "QUIET", "", 0},
  };
  // "12abc" reads as 12 and "abc" as 0; a tab after a keyword stays part of the keyword.
  for (const auto& c : cases) {
    std::string keyword, value;
    ASSERT_EQ(c.keyword_line, SplitConfigLine(c.line, &keyword, &value))
        << c.line;
    if (!c.keyword_line) continue;
    EXPECT_EQ(c.keyword, keyword) << c.line;
    // ConfigText trims spaces only, so the tabs of the ALIAS value remain.
    EXPECT_EQ(c.text, ConfigText(value)) << c.line;
    EXPECT_EQ(c.number, ConfigNumber(value)) << c.line;
  }
}

TEST(ConfigReaderTest, BlockEnd) {
  EXPECT_TRUE(IsBlockEnd("END"));
  EXPECT_TRUE(IsBlockEnd(" \tEnd \t"));
  EXPECT_FALSE(IsBlockEnd("ending"));
  // ";end" is no end line, since only spaces and tabs are trimmed.
  EXPECT_FALSE(IsBlockEnd(";end"));
}

TEST(ConfigReaderTest, MissingFileAndReadError) {
  TempDir t;
  ConfigReader r;
  int err;
  EXPECT_FALSE(OpenConfig(t / "Pallamar.Cfg", &r, &err));
  EXPECT_EQ(53, err);
  WriteFile(t / "x.cfg", "A 1\r\n");
  ASSERT_TRUE(OpenConfig(t / "x.cfg", &r, &err));
  // Every read fails with 57, and NextConfigLine must return that number in err.
  host::SetFaultHook([](host::Op op, std::string_view) {
    return op == host::Op::kRead ? 57 : 0;
  });
  std::string line;
  EXPECT_FALSE(NextConfigLine(&r, &line, &err));
  EXPECT_EQ(57, err);
  host::SetFaultHook(nullptr);
  CloseConfig(&r);
}

}  // namespace
}  // namespace gw
