/*
 * Tests EndBatchOnArticle on a temporary file per case. Each case writes the given bytes, cuts the
 * batch back, and compares the file left over and the count removed with what is expected. Further
 * tests cover paths that are not regular files, a read failure injected through the host fault
 * hook, and the wording of the message record.
 */
#include "common/batch_tail.h"

#include <gtest/gtest.h>

#include <string>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The count of 12 matches "Path: a\n\nHi\n" exactly (8 + 1 + 3 bytes), so kA alone is one complete
// article.
const std::string kA = "#! rnews 12\nPath: a\n\nHi\n";
// The upper-case prefix checks that batch lines match in any case. Its line is 11 bytes, so
// kB.substr(0, 13) keeps only 2 of the 3 article bytes, the "cut in the count" case.
const std::string kB = "#! RNEWS 3\nx\n\n";

// Cases that are not judged expect the file unchanged. For example, "#! rnews  5" has a second
// blank where a digit must follow the prefix, so the boundary reads as other text and nothing is
// cut.
TEST(BatchTailTest, CutsBackToTheLastCompleteArticle) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"whole", kA + kB, kA + kB},
      {"empty", "", ""},
      {"cut article", kA + kB + "#! rnews 40\nPath: b\n", kA + kB},
      {"cut in the count", kA + kB.substr(0, 13), kA},
      {"cut batch line", kA + "#! rn", kA},
      {"cut after the digits", kA + "#! rnews 12", kA},
      {"only a cut article", "#! rnews 9\nab", ""},
      {"NUL tail", kA + std::string(4096, '\0'), kA},
      {"NULs inside the count",
       kA + "#! rnews 20\nPath: b\n" + std::string(9, '\0'), kA},
      {"cut article and NULs", kA + "#! rnews 99\nPa" + std::string(70, '\0'),
       kA},
      {"only NULs", std::string(100, '\0'), ""},
      {"a cunbatch line is not judged", "#! cunbatch\n" + kA + "#! rn",
       "#! cunbatch\n" + kA + "#! rn"},
      {"junk after an article is not judged", kA + "junk\n#! rnews 5\nab",
       kA + "junk\n#! rnews 5\nab"},
      {"a loose batch line is not judged", kA + "#! rnews  5\nab",
       kA + "#! rnews  5\nab"},
      {"no batch lines", "Path: a\n\nHi\n", "Path: a\n\nHi\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "b.uut";
    WriteFile(path, c.bytes);
    // The -1 start makes a call that never writes *removed fail the check below.
    int64_t removed = -1;
    int err = 0;
    ASSERT_TRUE(EndBatchOnArticle(path, &removed, &err));
    EXPECT_EQ(ReadFile(path), c.kept);
    // The removed count must equal the difference in length, so a case left whole expects 0.
    EXPECT_EQ(removed, int64_t(c.bytes.size() - c.kept.size()));
  }
}

// Missing files, devices and directories must return true with 0 removed, so that a run can append
// to them without a cut.
TEST(BatchTailTest, FilesThatAreNoBatchHaveNothingToRemove) {
  TempDir dir;
  for (const std::string& path : {dir / "missing", std::string("NUL"),
                                  std::string("/dev/full"), dir.path}) {
    SCOPED_TRACE(path);
    int64_t removed = -1;
    int err = 0;
    EXPECT_TRUE(EndBatchOnArticle(path, &removed, &err));
    EXPECT_EQ(removed, 0);
  }
}

TEST(BatchTailTest, AFailedReadIsReported) {
  TempDir dir;
  const std::string path = dir / "b.uut";
  WriteFile(path, kA + "#! rn");
  // Every read through the host layer fails with kErrDeviceIo while the hook is set.
  host::SetFaultHook([](host::Op op, std::string_view) {
    return op == host::Op::kRead ? int(host::kErrDeviceIo) : 0;
  });
  int64_t removed = -1;
  int err = 0;
  EXPECT_FALSE(EndBatchOnArticle(path, &removed, &err));
  // The hook is cleared right after the call, so the rest of the process runs without the injected
  // fault.
  host::SetFaultHook(nullptr);
  EXPECT_EQ(err, host::kErrDeviceIo);
  // A failed read must leave the batch exactly as written: nothing is cut on error.
  EXPECT_EQ(ReadFile(path), kA + "#! rn");
}

TEST(BatchTailTest, Message) {
  EXPECT_EQ(BatchTailMessage("out\\00EA0011.UUT", 123),
            "Removed 123 bytes after the last complete article of "
            "out\\00EA0011.UUT");
}

}  // namespace
}  // namespace gw
