// CRC-32 (the IEEE polynomial of zip and Ethernet, reflected, initial and
// final value 0xFFFFFFFF), the check value of the suite's own state files.
#ifndef COMMON_CRC32_H_
#define COMMON_CRC32_H_

#include <cstdint>
#include <string_view>

namespace gw {

// The CRC-32 of `bytes`; `crc` continues a value computed over the bytes
// before them.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace gw

#endif  // COMMON_CRC32_H_
