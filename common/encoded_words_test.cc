#include "common/encoded_words.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(EncodedWordsTest, DecodesHeaderValues) {
  struct Case {
    std::string value, charset, utf8;
  } cases[] = {
      {"=?ISO-8859-1?Q?Andr=E9?= Pirard", "", "Andr\xC3\xA9 Pirard"},
      {"=?utf-8?q?MIME_UTF8_Test_=c2=a2?= More Text", "",
       "MIME UTF8 Test \xC2\xA2 More Text"},
      {"=?UTF-8?B?R3LDvMOfZQ==?=", "",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      // Adjacent words: the space between them goes.
      {"=?utf-8?q?a?= =?utf-8?q?b?=", "", "ab"},
      {"=?utf-8?q?a?=\t =?iso-8859-2?q?=B3?=", "", "a\xC5\x82"},
      {"=?utf-8?q?a?= x =?utf-8?q?b?=", "", "a x b"},
      // One character split between two words of one charset.
      {"=?UTF-8?B?w6?= =?UTF-8?B?pA==?=", "", "\xC3\xA4"},
      {"=?utf-8?b?w6Q?=", "", "\xC3\xA4"},  // padding missing
      {"=?UTF-8*de?Q?=C3=A4?=", "", "\xC3\xA4"},
      // What cannot be decoded stays as it came.
      {"=?utf-8?b?!!!?= =?utf-8?x?abc?= =?utf-8?q?open", "",
       "=?utf-8?b?!!!?= =?utf-8?x?abc?= =?utf-8?q?open"},
      {"=?x-nonsense?q?=E9?=", "", "\xC3\xA9"},
      // Undeclared 8-bit text: UTF-8 where valid, else Latin-1.
      {"J\xC3\xB6rg", "", "J\xC3\xB6rg"},
      {"J\xF6rg", "", "J\xC3\xB6rg"},
      // Not valid UTF-8 as a whole: all of it Latin-1.
      {"\xC3\xA9 caf\xE9", "", "\xC3\x83\xC2\xA9 caf\xC3\xA9"},
      {"J\x94rg", "CP437", "J\xC3\xB6rg"},
      {"=?utf-8?q?line=0Aend?=", "", "line end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, DecodeHeaderText(c.value, c.charset)) << c.value;
  }
}

// Values of a megabyte (the most an article's header holds) full of word
// starts that never close, or close only at the very end, are read in one
// pass: each look ahead for "?=" or white space serves every start.
TEST(EncodedWordsTest, LongValuesOfUnclosedWordsStayAsTheyCame) {
  std::string unclosed, spaced;
  while (unclosed.size() < 1024 * 1024) unclosed += "=?a?q?x";
  while (spaced.size() < 1024 * 1024) spaced += "=?a?q?x ";
  spaced += "?=";
  EXPECT_EQ(unclosed, DecodeHeaderText(unclosed));
  EXPECT_EQ(spaced, DecodeHeaderText(spaced));
  // The last start of the spaced value is a word after all.
  const std::string closed = spaced.substr(0, spaced.size() - 3) + "?=";
  EXPECT_EQ(closed.substr(0, closed.size() - 9) + "x",
            DecodeHeaderText(closed));
}

TEST(EncodedWordsTest, EncodesOnlyWhatNeedsIt) {
  struct Case {
    std::string utf8;
    size_t used;
    std::string header;
  } cases[] = {
      {"Hello", 9, "Hello"},
      {"Re: Gr\xC3\xBC\xC3\x9F"
       "e aus M\xC3\xBCnchen",
       9, "Re: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?="},
      {"J\xC3\xB6rg M\xC3\xBCller", 20, "=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?="},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", 9, "=?UTF-8?B?0JjQstCw0L0=?="},
      {"a =?x?q?y?= b", 9, "a =?UTF-8?B?PT94P3E/eT89?= b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.header, EncodeHeaderText(c.utf8, c.used)) << c.utf8;
    EXPECT_EQ(c.utf8, DecodeHeaderText(c.header));
  }
}

TEST(EncodedWordsTest, LongTextBecomesWordsOfAtMost75Bytes) {
  std::string utf8;
  for (int i = 0; i < 40; ++i) utf8 += "\xC3\xA4\xE2\x82\xAC x ";
  utf8 += "end";
  const std::string header = EncodeHeaderText(utf8, 9);
  size_t start = 0;
  size_t lines = 0;
  while (start < header.size()) {
    size_t lf = header.find('\n', start);
    if (lf == std::string::npos) lf = header.size();
    EXPECT_LE(lf - start + (lines == 0 ? 9 : 0), 76u);
    start = lf + 1;
    ++lines;
  }
  EXPECT_GT(lines, 3u);
  // Unfolded and decoded, the text is whole.
  std::string unfolded;
  for (char c : header) {
    if (c != '\n') unfolded += c;
  }
  EXPECT_EQ(utf8, DecodeHeaderText(unfolded));
}

}  // namespace
}  // namespace gw
