// Runs of ordinary bytes in a message text, found eight bytes at a time.
//
// The text passes (article_body.h, message_rewrite.h) copy long runs of
// ordinary bytes and stop only at the few that need handling: line ends,
// control lines, NULs, bytes a strip removes.  EndOfRun finds the end of a
// run by testing whole 64-bit words with a cheap test that may say "maybe"
// (then the word's bytes are tested one by one) but never misses one.
#ifndef EXPORTER_BYTE_SCAN_H_
#define EXPORTER_BYTE_SCAN_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ferrit {

inline constexpr uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr uint64_t kEveryHighBit = 0x8080808080808080ull;

// True when a byte of `w` is below `n` (n at most 128).
inline bool HasByteBelow(uint64_t w, uint8_t n) {
  return ((w - kEveryByte * n) & ~w & kEveryHighBit) != 0;
}

// True when a byte of `w` is 127 or above.
inline bool HasByteAbove126(uint64_t w) {
  return (((w + kEveryByte) | w) & kEveryHighBit) != 0;
}

// True when a byte of `w` equals `b`.
inline bool HasByte(uint64_t w, uint8_t b) {
  return HasByteBelow(w ^ (kEveryByte * b), 1);
}

// The position of the first byte at or after `i` for which special(byte)
// holds, s.size() when there is none.  may_hold(word) must be true for
// every word that holds such a byte.
template <typename MayHold, typename Special>
size_t EndOfRun(std::string_view s, size_t i, MayHold may_hold,
                Special special) {
  const size_t n = s.size();
  while (i < n) {
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if (may_hold(w)) break;
      i += 8;
    }
    for (const size_t stop = std::min(n, i + 8); i < stop; ++i) {
      if (special(static_cast<uint8_t>(s[i]))) return i;
    }
  }
  return n;
}

}  // namespace ferrit

#endif  // EXPORTER_BYTE_SCAN_H_
