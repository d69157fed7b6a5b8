/*
 * Checks the streaming decoders by feeding the same input in pieces of several sizes and expecting
 * one result for all of them. This way escapes, soft breaks and padding split across piece ends
 * must decode as when whole. Base64 is decoded and counted side by side. A long blank run checks
 * that the bytes the quoted-printable decoder holds stay bounded.
 */
#include "common/transfer_encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace gw {
namespace {

// Decodes quoted-printable lines, each line fed in pieces of `step` bytes.
std::string QuotedPrintable(const std::vector<std::string>& lines,
                            size_t step) {
  QuotedPrintableDecoder d;
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    for (size_t i = 0; i < line.size(); i += step) {
      DecodeQuotedPrintable(&d, std::string_view(line).substr(i, step), &out);
    }
    // Called once per line after all its pieces, so a held "=" or held padding is settled before
    // the next line starts.
    const bool soft = EndQuotedPrintableLine(&d, &out);
    // No line break follows the last line, so a trailing empty line adds nothing.
    if (!soft && k + 1 < lines.size()) out += '\n';
  }
  return out;
}

// In the "bad" case, "=4" stays as it came and gets one line break; the lone "=" is a soft break
// that joins it to the empty last line. CR counts as padding, so "=\r" is a soft break too.
TEST(TransferEncodingTest, QuotedPrintable) {
  struct Case {
    std::vector<std::string> lines;
    std::string decoded;
  } cases[] = {
      {{"Gr=FC=DFe aus umbroc=", "hen."},
       "Gr\xFC\xDF"
       "e aus umbrochen."},
      {{"padding   ", "tab\t"}, "padding\ntab"},
      {{"soft = ", "x"}, "soft x"},
      {{"a=3db=3D"}, "a=b="},
      {{"bad =ZZ and =4", "=", ""}, "bad =ZZ and =4\n"},
      {{"=C3=A4 =\r", "end\r"}, "\xC3\xA4 end"},
  };
  for (const Case& c : cases) {
    // Step 1 cuts at every byte, so every escape and padding run is split at each possible place;
    // 100 feeds each line whole.
    for (size_t step : {1, 2, 3, 100}) {
      EXPECT_EQ(c.decoded, QuotedPrintable(c.lines, step)) << step;
    }
  }
}

// A line of endless blanks, as it streams in pieces: what is held stays
// small, and blanks that are followed by text are text.
TEST(TransferEncodingTest, QuotedPrintableHoldsLittleOfALongBlankRun) {
  // With "a=", the held "=" joins the first run, which is longer than kMaxHeldPadding, so it comes
  // out as text with the blanks.
  for (const std::string start : {"a", "a="}) {
    QuotedPrintableDecoder d;
    std::string out;
    DecodeQuotedPrintable(&d, start, &out);
    const std::string blanks(64 * 1024, ' ');
    for (int i = 0; i < 16; ++i) {
      DecodeQuotedPrintable(&d, blanks, &out);
      EXPECT_LE(d.held.size(), kMaxHeldPadding);
    }
    DecodeQuotedPrintable(&d, "b", &out);
    EXPECT_FALSE(EndQuotedPrintableLine(&d, &out));
    // All 16 runs of 64 KiB come out as blanks, since "b" follows them.
    EXPECT_EQ(start + std::string(16 * blanks.size(), ' ') + "b", out);
  }
}

TEST(TransferEncodingTest, Base64DecodesAndCounts) {
  struct Case {
    std::string text, decoded;
  } cases[] = {
      {"R3LDvMOfZQ==",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"R3LD\nvMOf\r\nZQ",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"R3L!D*vM", "Gr\xC3\xBC"},  // foreign bytes are ignored
      {"", ""},
  };
  for (const Case& c : cases) {
    for (size_t step : {1, 3, 100}) {
      // `counter` gets the same pieces with no output and must reach the same byte count.
      Base64Decoder d, counter;
      std::string out;
      for (size_t i = 0; i < c.text.size(); i += step) {
        DecodeBase64(&d, std::string_view(c.text).substr(i, step), &out);
        DecodeBase64(&counter, std::string_view(c.text).substr(i, step),
                     nullptr);
      }
      // Unpadded "ZQ" leaves two characters in the group, which FinishBase64 turns into one byte.
      FinishBase64(&d, &out);
      FinishBase64(&counter, nullptr);
      EXPECT_EQ(c.decoded, out) << c.text;
      EXPECT_EQ(int64_t(c.decoded.size()), counter.decoded) << c.text;
    }
  }
  EXPECT_EQ("R3LDvMOfZQ==", EncodeBase64("Gr\xC3\xBC\xC3\x9F"
                                         "e"));
  std::string strict;
  // '!' is outside the alphabet, so strict decoding refuses it. "R3I" passes because of the
  // lengths only 1 modulo 4 is rejected.
  EXPECT_FALSE(DecodeBase64Strict("R3L!", &strict));
  EXPECT_TRUE(DecodeBase64Strict("R3I", &strict));
}

}  // namespace
}  // namespace gw
