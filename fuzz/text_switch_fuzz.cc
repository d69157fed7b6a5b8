// The text primitives and the switch finders over any bytes: searches give
// positions of what they looked for, words and trims stay inside the text,
// numbers and hexadecimal texts agree.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/command_line.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"

namespace {

// Only space and tab count as blanks for the TrimBlanks check.
bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);
  const std::string_view s = fields[0];
  const std::string_view needle = fields[1];
  const char c = needle.empty() ? ' ' : needle[0];

  // FindChar's answer is checked as a 1-based position, with 0 meaning not found.
  const int first = gw::FindChar(s, c);
  fuzz::FuzzCheck(first == 0 || s[first - 1] == c, "FindChar finds c");
  // Needles shorter than two bytes make start -2 or -1, so FindText and CharCodeAt also get starts
  // before the text.
  const int start = static_cast<int>(needle.size()) - 2;
  const int at = gw::FindText(s, needle, start);
  fuzz::FuzzCheck(at == 0 || s.substr(at - 1, needle.size()) == needle,
                  "FindText finds the needle");
  gw::CharCodeAt(s, start);

  gw::ParseInt16Wrapped(s);
  gw::ParseLong(s);
  gw::ParseHex(s);
  uint32_t v = 0;
  // v takes up to four needle bytes in host byte order; an empty needle leaves 0.
  if (!needle.empty()) {
    std::memcpy(&v, needle.data(), std::min(needle.size(), sizeof v));
  }
  // HexDigits must be HexText padded with zeros to eight digits, e.g. v=0x12 gives "12" and
  // "00000012".
  fuzz::FuzzCheck(
      gw::HexDigits(v, 8) ==
          std::string(8 - std::min<size_t>(8, gw::HexText(v).size()), '0') +
              gw::HexText(v),
      "HexDigits and HexText agree");
  // Four hex digits are read back as a 16-bit signed value, so a low half of 0xffff must parse as
  // -1.
  fuzz::FuzzCheck(
      gw::ParseHex(gw::HexDigits(v, 4)) == static_cast<int16_t>(v & 0xffff),
      "ParseHex reads HexDigits");
  fuzz::FuzzCheck(gw::ParseLong(gw::DecimalText(static_cast<int32_t>(v))) ==
                      static_cast<int32_t>(v),
                  "ParseLong reads DecimalText");
  gw::SignPaddedDecimal(static_cast<int32_t>(v));
  // bit runs from -16 to 47, so BitSet and BitClear also get negative numbers and numbers past 31.
  const int bit = static_cast<int>(v % 64) - 16;
  fuzz::FuzzCheck(gw::BitSet(0, bit) != 0 &&
                      (gw::BitSet(0, bit) & gw::BitClear(~0u, bit)) == 0,
                  "bit set and cleared");

  const int words = gw::WordCount(s);
  // Going one past the word count checks that a missing word comes back empty; 64 bounds the loop.
  for (int n = 1; n <= words + 1 && n <= 64; ++n) {
    const std::string w = gw::Word(s, n);
    fuzz::FuzzCheck((n <= words) == !w.empty(), "a word for each count");
    fuzz::FuzzCheck(w.find(' ') == std::string::npos, "words hold no space");
  }
  const std::string trimmed = gw::TrimBlanks(s);
  fuzz::FuzzCheck(
      trimmed.empty() || (!Blank(trimmed.front()) && !Blank(trimmed.back())),
      "TrimBlanks leaves no blank at the ends");
  fuzz::FuzzCheck(s.find(trimmed) != std::string_view::npos,
                  "a trim is part of the text");
  gw::TrimBlanksLeft(s);
  gw::TrimBlanksRight(s);
  gw::Trim(s);
  gw::TrimLeft(s);
  gw::TrimRight(s);

  const std::string upper = gw::UpperCase(s);
  const std::string lower = gw::LowerCase(s);
  fuzz::FuzzCheck(
      upper.size() == s.size() && gw::EqualsIgnoreCase(upper, lower),
      "case changes keep the text");
  // substr shortens the prefix when the needle is longer than the text.
  fuzz::FuzzCheck(
      gw::StartsWithIgnoreCase(upper, lower.substr(0, needle.size())),
      "a text starts with its own start");
  gw::CutAtNul(s);
  gw::PrintableOnly(s);
  gw::AddressSafe(s);
  std::string edited(s);
  gw::ReplaceChar(&edited, needle.substr(0, 1), fields[2].substr(0, 1));
  gw::ProperName(&edited);

  // letter falls back to 'x' when the third field is empty.
  const char letter = fields[2].empty() ? 'x' : fields[2][0];
  gw::FindSwitch(s, letter, "default", needle);
  gw::FindSwitchCaseKept(s, letter, "default");
  return 0;
}
