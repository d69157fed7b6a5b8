/*
 * Tests the UTF-8 helpers and the charset conversions by expected results alone. Set lookup and
 * CHRS lines come first, then kludge parsing, decoding, streaming across piece cuts, encoding with
 * transliteration, and a round trip over every board set. Streaming tests feed each text in two
 * pieces at every possible cut, so a character held back between calls must come out whole.
 */
#include "common/charset.h"

#include <gtest/gtest.h>

#include "common/transliteration.h"
#include "common/utf8.h"

namespace gw {
namespace {

TEST(Utf8Test, SequencesTellValidFromInvalid) {
  // A length of 0 means the bytes at the start are no valid character; `incomplete` separates a
  // sequence cut short from a wrong one.
  struct Case {
    std::string text;
    size_t length;
    bool incomplete;
  } cases[] = {
      {"a", 1, false},
      {"\xC3\xBC", 2, false},
      {"\xC3", 0, true},
      {"\xE2\x82\xAC", 3, false},
      {"\xE2\x82", 0, true},
      {"\xF0\x9F\x98\x80", 4, false},
      {"\xC0\xAF", 0, false},
      {"\xED\xA0\x80", 0, false},
      {"\xF4\x90\x80\x80", 0, false},
      {"\x80", 0, false},
      {"\xC3(", 0, false},
  };
  // Overlong C0 AF, surrogate ED A0 80, F4 90 80 80 above U+10FFFF, a lone continuation byte and a
  // lead byte before "(" all give 0 without being incomplete.
  for (const Case& c : cases) {
    bool incomplete = false;
    EXPECT_EQ(c.length, Utf8SequenceLength(c.text, &incomplete)) << c.text;
    EXPECT_EQ(c.incomplete, incomplete) << c.text;
  }
}

TEST(Utf8Test, CutsOnlyBetweenCharacters) {
  // Cutting at 3 would split the two-byte ü, so the cut backs off to "Gr"; at 4 the ü fits.
  EXPECT_EQ("Gr", CutAtCharBoundary("Gr\xC3\xBC\xC3\x9F", 3, true));
  EXPECT_EQ("Gr\xC3\xBC", CutAtCharBoundary("Gr\xC3\xBC\xC3\x9F", 4, true));
  // With the flag false each byte counts alone, so the cut lands right after FC.
  EXPECT_EQ("Gr\xFC", CutAtCharBoundary("Gr\xFC\xDF", 3, false));
  EXPECT_EQ("ab", CutAtCharBoundary("ab", 35, true));
}

TEST(CharsetTest, BoardSetsAndTheirChrsLines) {
  struct Case {
    std::string name;
    std::string chrs;
  } cases[] = {
      {"CP437",
       "\x01"
       "CHRS: CP437 2\r"},
      {"cp866",
       "\x01"
       "CHRS: CP866 2\r"},
      {"Latin-1",
       "\x01"
       "CHRS: LATIN-1 2\r"},
      {"UTF-8",
       "\x01"
       "CHRS: UTF-8 4\r"},
      {"IBMPC",
       "\x01"
       "CHRS: CP437 2\r"},
      {"KOI8-R",
       "\x01"
       "CHRS: KOI8-R 2\r"},
  };
  for (const Case& c : cases) {
    const BoardCharset* set = FindBoardCharset(c.name);
    ASSERT_NE(nullptr, set) << c.name;
    EXPECT_EQ(c.chrs, ChrsLine(*set));
  }
  // A name outside the table gives nullptr rather than a fallback set.
  EXPECT_EQ(nullptr, FindBoardCharset("EBCDIC"));
}

// Table identifiers map to converter names (LATIN-1 to ISO-8859-1, the old IBMPC to CP437); CP1125
// passes through as it stands, and a line that is neither CHRS nor CODEPAGE gives "".
TEST(CharsetTest, KludgesNameTheirSets) {
  EXPECT_EQ("CP866", CharsetOfKludge("CHRS: CP866 2"));
  EXPECT_EQ("ISO-8859-1", CharsetOfKludge("CHRS: LATIN-1 2"));
  EXPECT_EQ("CP437", CharsetOfKludge("CHRS: IBMPC 2"));
  EXPECT_EQ("CP1125", CharsetOfKludge("CHRS: CP1125 2"));
  EXPECT_EQ("CP850", CharsetOfKludge("CODEPAGE: 850"));
  EXPECT_EQ("", CharsetOfKludge("MSGID: 1:2/3 abc"));
}

TEST(CharsetTest, DecodesIntoUtf8) {
  struct Case {
    std::string text, charset, utf8;
  } cases[] = {
      {"Gr\xFC\xDF"
       "e",
       "iso-8859-1",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"Gr\xFC\xDF"
       "e",
       "",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},  // not UTF-8: Latin-1
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"\x93q\x94", "us-ascii", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // 1252 quotes
      {"\x81\xA0", "cp437", "\xC3\xBC\xC3\xA1"},
      {"\xE9\xD7\xC1\xCE", "koi8-r", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"x\xFC", "x-unknown-set", "x\xC3\xBC"},
      {"\x1B$B$3\x1B(B", "iso-2022-jp", "\xE3\x81\x93"},
      {"a\x82", "shift_jis", "a?"},  // a cut character at the end
  };
  // The cases cover undeclared text taken as UTF-8 or Latin-1, US-ASCII bytes 93 and 94 read as
  // Windows-1252 quotes, an unknown set read as undeclared, a stateful ISO-2022-JP escape, and a
  // Shift_JIS lead byte cut at the end that becomes "?".
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, DecodeToUtf8(c.text, c.charset)) << c.charset;
  }
}

TEST(CharsetTest, CharactersSplitBetweenPiecesSurvive) {
  const std::string text = "M\xC3\xBCnchen \xE2\x82\xAC";
  // Cuts at 2 and 10 fall inside ü and €, so both coders must hold the cut bytes until the next
  // call.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    TextDecoder d;
    SetDecoderCharset(&d, "utf-8");
    std::string out;
    DecodeText(&d, text.substr(0, cut), false, &out);
    DecodeText(&d, text.substr(cut), true, &out);
    EXPECT_EQ(text, out) << cut;
    TextEncoder e;
    SetEncoderCharset(&e, "CP437");
    std::string board;
    EncodeText(&e, text.substr(0, cut), false, &board);
    EncodeText(&e, text.substr(cut), true, &board);
    // CP437 holds ü as 81 but has no €, which is transliterated to "EUR".
    EXPECT_EQ("M\x81nchen EUR", board) << cut;
  }
}

TEST(CharsetTest, EncodesWithTransliterationElseQuestionMark) {
  struct Case {
    std::string utf8, charset, board;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "CP437",
       "Gr\x81\xE1"
       "e"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "CP437",
       "L\xA2"
       "dz"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "CP852",
       "\x9D\xA2"
       "d\xAB"},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "CP437", "Ivan"},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "CP866", "\x88\xA2\xA0\xAD"},
      {"\xE6\x9D\x8E", "CP437", "?"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 \xC2\xA3"
       "5",
       "ISO-8859-1",
       "\"q\" - \xA3"
       "5"},
      {"u\xCC\x88", "CP437", "u"},
      {"\xE6\x9D\x8E", "UTF-8", "\xE6\x9D\x8E"},
  };
  // Łódź keeps ó (A2) in CP437 and transliterates the rest, but is native in CP852; Cyrillic and a
  // CJK ideograph become "Ivan" and "?" in CP437; a combining diaeresis is dropped.
  for (const Case& c : cases) {
    EXPECT_EQ(c.board, EncodeFromUtf8(c.utf8, c.charset)) << c.charset;
  }
}

TEST(CharsetTest, AsciiFormTransliteratesAndDropsTheRest) {
  EXPECT_EQ("Jorg Muller", AsciiForm("J\xC3\xB6rg M\xC3\xBCller"));
  // The CJK ideograph has no transliteration, so it is dropped and the space before it stays.
  EXPECT_EQ("Ivan ",
            AsciiForm("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xE6\x9D\x8E"));
}

TEST(CharsetTest, EveryBoardSetGetsValidOutputOnly) {
  std::string all;
  // Steps of 7 from 0x20 sample characters up to 0x2FFF, skipping DEL and the C1 controls.
  for (char32_t cp = 0x20; cp < 0x3000; cp += 7) {
    if (cp >= 0x7F && cp < 0xA0) continue;  // controls
    AppendUtf8(cp, &all);
  }
  for (std::string_view name : {"CP437", "CP850", "CP852", "CP866", "LATIN-1",
                                "LATIN-2", "KOI8-R", "UTF-8"}) {
    const BoardCharset* set = FindBoardCharset(name);
    ASSERT_NE(nullptr, set);
    const std::string board = EncodeFromUtf8(all, set->iconv_name);
    // Back to UTF-8 and out again: nothing the set does not hold.
    const std::string back = DecodeToUtf8(board, set->iconv_name);
    // No U+FFFD after decoding and an unchanged re-encoding show that the encoder wrote only bytes
    // the set holds.
    EXPECT_EQ(std::string::npos, back.find("\xEF\xBF\xBD")) << name;
    EXPECT_EQ(board, EncodeFromUtf8(back, set->iconv_name)) << name;
    if (set->utf8) {
      EXPECT_TRUE(IsValidUtf8(board));
    }
  }
}

}  // namespace
}  // namespace gw
