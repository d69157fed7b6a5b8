/*
 * Pins the edge behaviour of the byte-string helpers with gtest cases. These cover 1-based
 * positions with -1 or empty results outside the string, where number parsing stops and how it
 * wraps, and which bytes count as blanks or word separators. They also cover what the byte filters
 * keep and how the 1..32 bit numbering wraps.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(TextTest, CharacterAccess) {
  EXPECT_EQ(-1, CharCodeAt("abc", 0));
  EXPECT_EQ('c', CharCodeAt("abc", 3));
  EXPECT_EQ(-1, CharCodeAt("abc", 4));
  // The byte 0xE9 gives 233, not a negative char value, so codes read as 0-255.
  EXPECT_EQ(0xE9, CharCodeAt("caf\xE9", 4));
}

TEST(TextTest, Searching) {
  EXPECT_EQ(2, FindChar("abcb", 'b'));
  EXPECT_EQ(0, FindChar("abc", 'z'));
}

TEST(TextTest, Mid) {
  EXPECT_EQ("Mar", Mid("05 Mar 93", 4, 3));
  EXPECT_EQ("93", Mid("05 Mar 93", 8));
  EXPECT_EQ("", Mid("05", 3));
  // Position 0 lies outside 1..length, so even with a count the result is empty.
  EXPECT_EQ("", Mid("05", 0, 1));
}

TEST(TextTest, Numbers) {
  struct {
    const char* in;
    int16_t int_value;
    int32_t long_value;
  } cases[] = {
      {"  -12ab", -12, -12},
      {"\t5", 0, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {"", 0, 0},
      {"+7", 7, 7},
      {"32767", 32767, 32767},
      {"32768", -32768, 32768},
      {"65537", 1, 65537},
      {"2147483648", 0, -2147483647 - 1},
      {"4294967297", 1, 1},
      {"12 34", 12, 12},
  };
  // Each input goes through both parsers. "32768" is 32768 in 32 bits but wraps to -32768 in 16.
  // "2147483648" wraps to the lowest 32-bit value and to 0 in 16 bits (2^31 mod 65536). A leading
  // tab gives 0 because only spaces are skipped.
  for (const auto& c : cases) {
    EXPECT_EQ(c.int_value, ParseInt16Wrapped(c.in)) << c.in;
    EXPECT_EQ(c.long_value, ParseLong(c.in)) << c.in;
  }
  EXPECT_EQ(0x00FA, ParseHex("00FA"));
  EXPECT_EQ(0x0005, ParseHex("00FA0005"));  // wraps to 16 bits
  // 0xFFFF read as a signed 16-bit value is -1.
  EXPECT_EQ(-1, ParseHex(" ffff"));
  // Only the last four hex digits survive: 0x11234 keeps 0x1234.
  EXPECT_EQ(0x1234, ParseHex("11234"));
  EXPECT_EQ(0, ParseHex("xyz"));
  // Parsing stops at 'g', so "aBg1" is 0xAB.
  EXPECT_EQ(0xAB, ParseHex("aBg1"));
}

TEST(TextTest, Words) {
  EXPECT_EQ(2, WordCount("   one   two  "));
  EXPECT_EQ("two", Word("   one   two  ", 2));
  EXPECT_EQ("", Word("one two", 3));
  EXPECT_EQ(0, WordCount(""));
  // A tab does not separate words, so "a\tb" is one word.
  EXPECT_EQ(1, WordCount("a\tb"));
}

TEST(TextTest, Trims) {
  EXPECT_EQ("a", TrimBlanksRight("a \t \t"));
  // TrimRight removes only spaces, so it stops at the tab.
  EXPECT_EQ("a \t", TrimRight("a \t  "));
  EXPECT_EQ("\ta", TrimLeft("  \ta"));
  EXPECT_EQ("a", TrimBlanksLeft(" \t a"));
  EXPECT_EQ("", TrimBlanks(" \t "));
  EXPECT_EQ("a b", Trim("  a b  "));
}

TEST(TextTest, CaseAndFilters) {
  EXPECT_EQ("ABC\xE9Z", UpperCase("aBc\xE9z"));
  EXPECT_EQ("ab\xC9", LowerCase("AB\xC9"));
  EXPECT_EQ("ab", CutAtNul(std::string("ab\0cd", 5)));
  // The literal is split so that the escape \xff does not absorb the 'c'. CR, 0x01 and 0xFF are
  // dropped, and DEL becomes the space before 'c'.
  EXPECT_EQ("a\tb\n c", PrintableOnly("a\tb\r\n\x7f\x01\xff"
                                      "c"));
  EXPECT_EQ("johnexample.com",
            AddressSafe("john!(),/:;<=>@example.com\x01\x7f\x80"));
  // Everything after the NUL is gone, not only the NUL itself.
  EXPECT_EQ("ab", AddressSafe(std::string("ab\0cd", 5)));
  EXPECT_TRUE(EqualsIgnoreCase("Path: ", "PATH: "));
  EXPECT_TRUE(StartsWithIgnoreCase("#! RNEWS 12", "#! rnews "));
}

TEST(TextTest, ReplaceChar) {
  std::string s = "a_b_c";
  ReplaceChar(&s, "_", " ");
  EXPECT_EQ("a b c", s);
  // A two-byte `from`, or below an empty `to`, leaves the string as it was.
  ReplaceChar(&s, "ab", "x");
  EXPECT_EQ("a b c", s);
  ReplaceChar(&s, " ", "");
  EXPECT_EQ("a b c", s);
}

TEST(TextTest, ProperName) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"O'BRIEN", "O'Brien"},
      {"JOHN SMITH", "John smith"},  // a space keeps bit 5 set
      {"x", "X"},
      {"", ""},
      {"a'", "A'"},
  };
  // Only the first byte, and after an apostrophe in second place the third, are raised. So the S
  // of "SMITH" is lowered, and "a'" has no third byte to raise.
  for (const auto& c : cases) {
    std::string s = c.in;
    ProperName(&s);
    EXPECT_EQ(c.out, s) << c.in;
  }
}

TEST(TextTest, NumberTexts) {
  EXPECT_EQ(" 5", SignPaddedDecimal(5));
  EXPECT_EQ("-254", SignPaddedDecimal(-254));
  EXPECT_EQ("0", HexText(0));
  // 274 is 0x112.
  EXPECT_EQ("112", HexText(274));
  EXPECT_EQ("FFFFFFFF", HexText(0xFFFFFFFFu));
  EXPECT_EQ("00FA", HexDigits(250, 4));
  // 0x1234 needs four digits; with three, only the lowest, "234", remain.
  EXPECT_EQ("234", HexDigits(0x1234, 3));
  EXPECT_EQ("05", TwoDigits(5));
  EXPECT_EQ("93", TwoDigits(1993));
  // -1 taken modulo 100 into 0..99 is 99.
  EXPECT_EQ("99", TwoDigits(-1));
}

TEST(TextTest, BitMasks) {
  EXPECT_EQ(1u, BitSet(0, 1));
  EXPECT_EQ(0x80000000u, BitSet(0, 32));
  EXPECT_EQ(1u, BitSet(0, 33));
  // Bit 0 minus 1 is -1, which modulo 32 is 31, the top bit; the lowest int likewise lands on bit
  // 32.
  EXPECT_EQ(0x80000000u, BitSet(0, 0));
  EXPECT_EQ(0x80000000u, BitSet(0, -2147483647 - 1));
  EXPECT_EQ(0x7FFFFFFFu, BitClear(0xFFFFFFFFu, 32));
}

}  // namespace
}  // namespace gw
