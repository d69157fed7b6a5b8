/*
 * Implements string helpers that use 1-based positions, where 0 or -1 means not found or out of
 * range. It also provides decimal and hex parsing that wraps on overflow, trimming of blanks or
 * spaces, ASCII case mapping, byte filtering for printing and addresses, and fixed-width number
 * text. Each function stands alone; Mid returns a view into the caller's data and AfterHeld may
 * return a view into *joined, so those results live only as long as their sources.
 */
#include "common/text.h"

#include <cstring>

namespace gw {

namespace {

// Leading spaces, an optional sign and decimal digits, accumulated modulo
// 2^32 (callers cut to their width).
uint32_t ParseDecimal(std::string_view s) {
  // Only spaces are skipped, not tabs; parsing stops at the first non-digit, and text without
  // digits gives 0.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  uint32_t v = 0;
  while (i < s.size() && IsAsciiDigit(s[i])) {
    v = v * 10u + uint32_t(s[i] - '0');
    ++i;
  }
  // Negation is done in unsigned arithmetic, so "-5" gives 4294967291, which a signed cast turns
  // back into -5; digits past 32 bits wrap.
  return negative ? 0u - v : v;
}

}  // namespace

int CharCodeAt(std::string_view s, int p) {
  // The byte comes back as 0 to 255, so -1 is free to mean out of range.
  if (s.empty() || p < 1 || size_t(p) > s.size()) return -1;
  return static_cast<unsigned char>(s[size_t(p) - 1]);
}

int FindChar(std::string_view s, char c) {
  size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : int(p) + 1;
}

int FindText(std::string_view s, std::string_view needle, int start) {
  // start may be one past the end, where only an empty needle matches: FindText("abc", "", 4)
  // returns 4.
  if (start < 1 || size_t(start) > s.size() + 1) return 0;
  size_t p = s.find(needle, size_t(start) - 1);
  return p == std::string_view::npos ? 0 : int(p) + 1;
}

std::string_view Mid(std::string_view s, int p, size_t n) {
  // A start past the end gives an empty view; an n reaching beyond the end is cut by substr.
  if (p < 1 || static_cast<size_t>(p) > s.size()) return {};
  return s.substr(static_cast<size_t>(p) - 1, n);
}

int16_t ParseInt16Wrapped(std::string_view s) {
  // Only the low 16 bits are kept: "40000" gives -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(ParseDecimal(s)));
}

int32_t ParseLong(std::string_view s) {
  return static_cast<int32_t>(ParseDecimal(s));
}

// Takes leading spaces, no sign, and stops at the first non-hex character; 16-bit wrap keeps the
// last four digits, so "12345" gives 0x2345 and "FFFF" gives -1.
int16_t ParseHex(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  uint16_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (!IsAsciiHexDigit(c)) break;
    if (IsAsciiDigit(c)) {
      d = c - '0';
    } else {
      d = AsciiUpper(c) - 'A' + 10;
    }
    v = static_cast<uint16_t>(v * 16u + unsigned(d));
  }
  return static_cast<int16_t>(v);
}

int WordCount(std::string_view s) {
  int n = 0;
  bool in_word = false;
  for (char c : s) {
    // Only spaces separate words; a tab is part of a word.
    if (c == ' ') {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++n;
    }
  }
  return n;
}

// n is 1-based, and runs of spaces count as one separator, as in WordCount; an n below 1 or beyond
// the last word gives an empty string.
std::string Word(std::string_view s, int n) {
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) break;
    size_t end = s.find(' ', i);
    if (end == std::string_view::npos) end = s.size();
    if (++count == n) return std::string(s.substr(i, end - i));
    i = end;
  }
  return std::string();
}

std::string TrimBlanksLeft(std::string_view s) {
  // The Blanks variants trim spaces and tabs, the plain ones only spaces; all-blank input gives an
  // empty string.
  size_t i = s.find_first_not_of(" \t");
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string TrimBlanksRight(std::string_view s) {
  size_t i = s.find_last_not_of(" \t");
  return i == std::string_view::npos ? std::string()
                                     : std::string(s.substr(0, i + 1));
}

std::string TrimBlanks(std::string_view s) {
  return TrimBlanksRight(TrimBlanksLeft(s));
}

std::string TrimLeft(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t i = s.find_last_not_of(' ');
  return i == std::string_view::npos ? std::string()
                                     : std::string(s.substr(0, i + 1));
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::string CutAtNul(std::string_view s) {
  size_t p = s.find('\0');
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

std::string_view AfterHeld(std::string* held, std::string_view piece,
                           std::string* joined) {
  // held carries an unfinished earlier piece; when it has text, it is prepended and cleared, and
  // the result views *joined, so it lasts only until joined changes.
  if (held->empty()) return piece;
  *joined = std::move(*held) + std::string(piece);
  held->clear();
  return *joined;
}

std::string PrintableOnly(std::string_view s) {
  auto kept = [](unsigned char c) {
    // Tab, LF and printable ASCII are kept; DEL becomes a space, and every other byte, CR
    // included, is dropped.
    return c == 9 || c == 10 || (c >= 32 && c <= 126);
  };
  std::string r;
  r.reserve(s.size());
  // Runs of kept bytes are copied whole.
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && kept(static_cast<unsigned char>(s[j]))) ++j;
    r.append(s.substr(i, j - i));
    if (j == s.size()) break;
    if (s[j] == '\x7f') r.push_back(' ');
    i = j + 1;
  }
  return r;
}

namespace {

std::string AddressSafeBytes(std::string_view s, bool keep_8bit) {
  static const char kDropped[] = "!(),/:;<=>@";
  std::string r;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Input ends at the first NUL; control bytes and DEL are dropped, and bytes above 127 are kept
    // only for AddressSafeText.
    if (c == 0) break;
    if (c < 32 || c == 127 || (c > 127 && !keep_8bit)) continue;
    if (std::strchr(kDropped, ch) != nullptr) continue;
    r.push_back(ch);
  }
  return r;
}

}  // namespace

std::string AddressSafe(std::string_view s) {
  return AddressSafeBytes(s, false);
}

std::string AddressSafeText(std::string_view s) {
  return AddressSafeBytes(s, true);
}

void ReplaceChar(std::string* s, std::string_view from, std::string_view to) {
  // Only single-character from and to have any effect; anything else leaves s unchanged.
  if (s->empty() || from.size() != 1 || to.size() != 1) return;
  for (char& c : *s) {
    if (c == from[0]) c = to[0];
  }
}

void ProperName(std::string* s) {
  if (s->empty()) return;
  std::string& r = *s;
  // Clearing bit 0x20 upper-cases and setting it lower-cases: "o'brien" becomes "O'Brien", the
  // letter after the apostrophe raised and the rest lowered.
  r[0] = char(static_cast<unsigned char>(r[0]) & ~0x20u);
  if (r.size() == 1) return;
  size_t from = 1;
  if (r[1] == '\'') {
    if (r.size() > 2) r[2] = char(static_cast<unsigned char>(r[2]) & ~0x20u);
    from = 3;
  }
  for (size_t i = from; i < r.size(); ++i) {
    r[i] = char(static_cast<unsigned char>(r[i]) | 0x20u);
  }
}

std::string SignPaddedDecimal(int64_t n) {
  // A space stands where a minus sign would be: 5 gives " 5", -5 gives "-5".
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string DecimalText(int64_t n) { return std::to_string(n); }

std::string TwoDigits(int64_t v) {
  int d = static_cast<int>(v % 100);
  // The remainder is moved into 0 to 99: 1234 gives "34", -7 gives "93".
  if (d < 0) d += 100;
  return std::string{static_cast<char>('0' + d / 10),
                     static_cast<char>('0' + d % 10)};
}

std::string HexText(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string r;
  // The do-while gives "0" for zero; otherwise there are no leading zeros, and the digits are
  // upper case.
  do {
    r.insert(r.begin(), kDigits[v & 15u]);
    v >>= 4;
  } while (v != 0);
  return r;
}

std::string HexDigits(uint32_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Exactly `digits` characters: higher digits of v are dropped, so HexDigits(0x1234, 2) gives
  // "34".
  std::string r(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    r[size_t(i)] = kDigits[v & 15u];
    v >>= 4;
  }
  return r;
}

namespace {
uint32_t BitValue(int n) {
  // n counts bits from 1, so n = 1 is value 1 and n = 32 is the top bit; other n wrap modulo 32,
  // so n = 0 selects the top bit.
  return 1u << ((static_cast<unsigned>(n) - 1u) & 31u);
}
}  // namespace

uint32_t BitSet(uint32_t mask, int n) { return mask | BitValue(n); }
uint32_t BitClear(uint32_t mask, int n) { return mask & ~BitValue(n); }

}  // namespace gw
