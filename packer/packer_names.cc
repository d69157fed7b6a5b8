/*
 * Parses batch names into net and node, builds archive digits and sequence codes, maps archive
 * names back to sequence numbers, and derives .PKU names from time and date. All of it works on
 * fixed byte positions of 12-byte names.
 */
#include "packer/packer_names.h"

#include "common/text.h"

namespace satchet {

bool ParseBatchName(std::string_view name, int16_t* net, int16_t* node) {
  // Any other length or a misplaced dot is rejected before net or node is set.
  if (name.size() != 12 || name[8] != '.') return false;
  for (size_t i = 0; i < 8; ++i) {
    if (!gw::IsAsciiHexDigit(name[i])) return false;
  }
  for (size_t i = 9; i < 12; ++i) {
    if (!gw::IsAsciiHexDigit(name[i]) && !gw::IsAsciiLetter(name[i])) {
      return false;
    }
  }
  *net = gw::ParseHex(name.substr(0, 4));
  *node = gw::ParseHex(name.substr(4, 4));
  return true;
}

std::string ArchiveDigits(int16_t own_net, int16_t own_node, int16_t net,
                          int16_t node) {
  // The subtraction is done in int and cut to 16 bits, so 1 - 2 gives FFFF.
  uint16_t dnet = static_cast<uint16_t>(own_net - net);
  uint16_t dnode = static_cast<uint16_t>(own_node - node);
  return gw::HexDigits(dnet, 4) + gw::HexDigits(dnode, 4);
}

std::string SequenceCode(int s) {
  // s / 10 picks the weekday pair and s % 10 the digit: 23 gives offset 4, WE, and 3.
  std::string code(kWeekdayCodes.substr((s / 10) * 2, 2));
  code += static_cast<char>('0' + s % 10);
  return code;
}

int ArchiveSequence(std::string_view name) {
  if (name.size() != 12) return -1;
  char digit = name[11];
  if (!gw::IsAsciiDigit(digit)) return -1;
  // Bytes 9-10 hold the weekday code; upper-casing lets su9 match.
  std::string day = gw::UpperCase(name.substr(9, 2));
  for (size_t i = 0; i < kWeekdayCodes.size(); i += 2) {
    if (kWeekdayCodes.substr(i, 2) == day) {
      // i steps by two, so i / 2 is the weekday index: TH at i = 6 gives 3, so TH4 gives 34.
      return static_cast<int>(i / 2) * 10 + (digit - '0');
    }
  }
  return -1;
}

std::string PackedName(int32_t centiseconds, int day, int month) {
  constexpr uint32_t kMonthStep = 357913941u;  // 2^32 / 12
  // December: 5 * 357913941 + 2^31 = 0xEAAAAAA9; July gives exactly 0x80000000.
  uint32_t month_term =
      month <= 6 ? static_cast<uint32_t>(month - 1) * kMonthStep
                 : static_cast<uint32_t>(month - 7) * kMonthStep + 0x80000000u;
  // Unsigned arithmetic wraps mod 2^32; the largest centiseconds, 8639999, times 151 is about
  // 1.3e9, still below 2^32.
  uint32_t v = static_cast<uint32_t>(centiseconds) * 151u / 113u +
               static_cast<uint32_t>(day - 1) * 11545611u + month_term;
  return gw::HexDigits(v, 8) + ".PKU";
}

}  // namespace satchet
