// Check values of the suite's own state files.
//
// Crc32 is CRC-32 (the IEEE polynomial of zip and Ethernet, reflected,
// initial and final value 0xFFFFFFFF).  Crc32c is CRC-32C (the Castagnoli
// polynomial of iSCSI and ext4, reflected, initial and final value
// 0xFFFFFFFF): processors compute it with one instruction per eight bytes,
// so it checks large files at the speed of memory.
#ifndef COMMON_CRC32_H_
#define COMMON_CRC32_H_

#include <cstdint>
#include <string_view>

namespace gw {

// The CRC of `bytes`; `crc` continues a value computed over the bytes
// before them.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
uint32_t Crc32c(std::string_view bytes, uint32_t crc = 0);

}  // namespace gw

#endif  // COMMON_CRC32_H_
