/*
 * Computes CRC-32 and CRC-32C with tables built at compile time that fold eight bytes per step. On
 * x86-64 processors with SSE4.2, CRC-32C uses the crc32 instruction instead. Both public functions
 * invert the incoming value before the loop and invert the register after it, so passing an
 * earlier result continues that CRC.
 */
#include "common/crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace gw {

namespace {

// kTables[0] is the byte-at-a-time table of a reflected polynomial;
// kTables[k][b] is the CRC of byte b followed by k zero bytes, so that eight
// bytes are folded in at once.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables(uint32_t polynomial) {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (size_t k = 1; k < t.size(); ++k) {
      // Each further table adds one zero byte: the entry of table k-1 is shifted down a byte and
      // its low byte is run through table 0 once more.
      t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
    }
  }
  return t;
}

constexpr Tables kIeee = MakeTables(0xEDB88320u);
constexpr Tables kCastagnoli = MakeTables(0x82F63B78u);

uint32_t LoadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

// The CRC register (not inverted) after the bytes.
uint32_t ByTables(const Tables& t, const unsigned char* p, size_t n,
                  uint32_t crc) {
  for (; n >= 8; n -= 8, p += 8) {
    // The register is folded into the first four bytes. Byte 0 is followed by seven more bytes, so
    // it goes through table 7, and the last byte goes through table 0.
    const uint32_t lo = LoadLe32(p) ^ crc;
    const uint32_t hi = LoadLe32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^
          t[4][lo >> 24] ^ t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^
          t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  // The 0 to 7 bytes left over take one table step each.
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t ByInstruction(const unsigned char* p,
                                                         size_t n,
                                                         uint32_t crc) {
  uint64_t c = crc;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    c = _mm_crc32_u64(c, v);
  }
  crc = uint32_t(c);
  for (; n > 0; --n, ++p) crc = _mm_crc32_u8(crc, *p);
  return crc;
}

bool HaveInstruction() {
  // CPU detection runs only on the first call; the static keeps the answer for every later call.
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
  }();
  return have;
}
#endif

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  return ~ByTables(kIeee, Bytes(bytes), bytes.size(), ~crc);
}

uint32_t Crc32c(std::string_view bytes, uint32_t crc) {
#if defined(__x86_64__)
  if (HaveInstruction()) {
    return ~ByInstruction(Bytes(bytes), bytes.size(), ~crc);
  }
#endif
  return ~ByTables(kCastagnoli, Bytes(bytes), bytes.size(), ~crc);
}

}  // namespace gw
