/*
 * Checks the word tests of byte_scan.h against byte-by-byte answers, and checks that EndOfRun
 * stops at the carriage return placed in a text.
 */
#include "exporter/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrit {
namespace {

// Every byte value in every position of a word of ordinary bytes.
TEST(ByteScanTest, WordTestsMissNoByte) {
  // The filler 'a' is an ordinary byte, so each word's answer depends only on the byte placed at
  // `at`.
  for (int b = 0; b < 256; ++b) {
    for (int at = 0; at < 8; ++at) {
      std::string bytes(8, 'a');
      bytes[at] = char(b);
      uint64_t w;
      std::memcpy(&w, bytes.data(), 8);
      EXPECT_EQ(HasByteBelow(w, 32), b < 32) << b << " at " << at;
      EXPECT_EQ(HasByteBelow(w, 14), b < 14) << b << " at " << at;
      EXPECT_EQ(HasByteAbove126(w), b > 126) << b << " at " << at;
      EXPECT_EQ(HasByte(w, 0x8D), b == 0x8D) << b << " at " << at;
    }
  }
}

TEST(ByteScanTest, EndOfRunFindsTheFirstSpecialByte) {
  auto may_hold = [](uint64_t w) { return HasByteBelow(w, 32); };
  auto special = [](uint8_t c) { return c == '\r'; };
  // The lengths cover empty text, part of a word, one whole word, one byte past it, and several
  // words with a tail.
  for (size_t length : {0, 1, 7, 8, 9, 23}) {
    for (size_t at = 0; at <= length; ++at) {
      std::string s(length, 'x');
      if (at < length) s[at] = '\r';
      // A tab only makes a word suspect.
      if (length > 2) s[length / 2 == at ? 0 : length / 2] = '\t';
      // With no carriage return, starting at 1 checks that a start past 0 still gives s.size().
      const size_t from = at > 0 && at == length ? 1 : 0;
      EXPECT_EQ(EndOfRun(s, from, may_hold, special), at)
          << length << " " << at;
    }
  }
}

}  // namespace
}  // namespace ferrit
