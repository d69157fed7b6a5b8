/*
 * Checks CompressedBatchStart on the first bytes of files. The line only marks a batch as
 * compressed, the data after it picks gzip or bzip2, and the offset is where that data begins. A
 * final check covers the name UnpackedName builds.
 */
#include "common/batch_unpack.h"

#include <gtest/gtest.h>

#include <string>

namespace gw {
namespace {

TEST(BatchUnpackTest, CompressedBatchLines) {
  struct Case {
    std::string start;
    // nullptr marks a start that must be read as an ordinary batch.
    const char* program;  // nullptr: not a compressed batch
    int64_t offset;
  } cases[] = {
      {"#! cunbatch\n\x1f\x9d\x90", "gzip", 12},
      {"#! gunbatch\n\x1f\x8b\x08", "gzip", 12},
      {"#! zunbatch \r\n\x1f\x8b", "gzip", 14},
      {"#! bunbatch\nBZh91AY", "bzip2", 12},
      // The data decides the unpacker.
      {"#! cunbatch\n\x1f\x8b", "gzip", 12},
      {"#! gunbatch\nBZh9", "bzip2", 12},
      // A line added to a batch that was never compressed.
      {"#! cunbatch\n#! rnews 12\n", nullptr, 0},
      {"#! cunbatch\n", nullptr, 0},
      {"#! cunbatch", nullptr, 0},
      {"#! CUNBATCH\n\x1f\x9d", nullptr, 0},
      {"#!cunbatch\n\x1f\x9d", nullptr, 0},
      {"x#! cunbatch\n\x1f\x9d", nullptr, 0},
      {"#! rnews 12\n\x1f\x9d", nullptr, 0},
  };
  for (const Case& c : cases) {
    Unpacker u;
    const bool compressed = CompressedBatchStart(c.start, &u);
    EXPECT_EQ(c.program != nullptr, compressed) << c.start;
    // Program, arguments and offset are compared only for starts taken as compressed.
    if (!compressed || c.program == nullptr) continue;
    EXPECT_EQ(c.program, u.program) << c.start;
    EXPECT_EQ((std::vector<std::string>{"-d", "-c"}), u.args);
    // The offset counts the line with its LF: 14 for "#! zunbatch \r\n", where a blank and a CR
    // precede it.
    EXPECT_EQ(c.offset, u.offset) << c.start;
  }
  // The directory is prefixed as given, trailing slash included.
  EXPECT_EQ("in/.n.unpacked", UnpackedName("in/", "n"));
}

}  // namespace
}  // namespace gw
