/*
 * UTF-8 helpers over plain bytes. Utf8SequenceLength checks one sequence against the lead-byte and
 * second-byte ranges, and tells a sequence cut by the end of input apart from a bad one.
 * IsValidUtf8 walks a string with it, and WithoutCutTail uses the cut flag to hold back a sequence
 * split at a piece end. The remaining functions encode and decode code points, count characters,
 * cut at a character boundary and drop control characters.
 */
#include "common/utf8.h"

namespace gw {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t Utf8SequenceLength(std::string_view s, bool* incomplete) {
  *incomplete = false;
  if (s.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return 1;
  size_t n;
  // The range the second byte must lie in rules out overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 are left out because any two-byte form they start is overlong. Bytes above 0xF4
  // and continuation bytes as leads return 0.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // After 0xE0 the next byte must be at least 0xA0, else the value is below U+0800; after 0xED
    // it must be at most 0x9F, which keeps out U+D800..U+DFFF.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    // 0xF0 needs at least 0x90 (from U+10000), and 0xF4 at most 0x8F (up to U+10FFFF).
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < n; ++i) {
    // Incomplete is set only when every byte so far was valid: "\xE2\x82" is incomplete, while
    // "\xE2\x41" is simply invalid.
    if (i >= s.size()) {
      *incomplete = true;
      return 0;
    }
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (i == 1 ? (b < low || b > high) : !IsContinuation(b)) return 0;
  }
  return n;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    bool incomplete = false;
    // A sequence cut by the string's end counts as invalid here.
    const size_t n = Utf8SequenceLength(s.substr(i), &incomplete);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For U+00E9, 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t DecodeUtf8(std::string_view s, size_t length) {
  const auto b = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
  };
  // length is expected to be Utf8SequenceLength's result for s and is not checked again. Any
  // length other than 1 to 3 takes the four-byte branch.
  switch (length) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) |
             ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    // Each byte that is not a continuation byte counts as one character, stray lead bytes and
    // invalid bytes included.
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  }
  return n;
}

std::string_view CutAtCharBoundary(std::string_view s, size_t max_bytes,
                                   bool utf8) {
  if (s.size() <= max_bytes) return s;
  size_t n = max_bytes;
  // s[n] is the first byte left out; backing up while it is a continuation byte puts the cut
  // before a lead byte. So "\xC3\xA9" cut to 1 byte gives "".
  if (utf8) {
    while (n > 0 && IsContinuation(static_cast<unsigned char>(s[n]))) --n;
  }
  return s.substr(0, n);
}

std::string PrintableUtf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes 0x80..0xC1 and 0xC3 and above pass through untouched; only 0xC2 is examined, as it
    // leads U+0080..U+00BF.
    if (c == 9 || c == 10 || (c >= 32 && c < 127) || c >= 0xC3 ||
        (c >= 0x80 && c < 0xC2)) {
      r.push_back(s[i]);
    } else if (c == 127) {
      r.push_back(' ');
    } else if (c == 0xC2 && i + 1 < s.size()) {
      const unsigned char next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0xA0) r.append(s.substr(i, 2));
      ++i;  // U+0080..U+009F: a C1 control
    }
  }
  return r;
}

std::string_view WithoutCutTail(std::string_view s) {
  size_t n = s.size();
  // Looks back over at most four bytes; when all are continuation bytes, no lead is found and s is
  // returned whole.
  for (size_t back = 0; back < 4 && n > 0; ++back) {
    const unsigned char c = static_cast<unsigned char>(s[n - 1]);
    if (!IsContinuation(c)) {
      if (c < 0x80) return s;
      bool incomplete = false;
      Utf8SequenceLength(s.substr(n - 1), &incomplete);
      // "ab\xE2\x82" steps back over 0x82 to the lead 0xE2, finds the sequence incomplete and
      // returns "ab"; a complete or invalid sequence leaves s as it is.
      return incomplete ? s.substr(0, n - 1) : s;
    }
    --n;
  }
  return s;
}

}  // namespace gw
