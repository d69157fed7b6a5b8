/*
 * Table tests for archive digits, batch-name parsing, sequence codes and their round trip back to
 * names, and .PKU naming. Each failing case prints its inputs.
 */
#include "packer/packer_names.h"

#include <gtest/gtest.h>

namespace satchet {
namespace {

TEST(PackerNamesTest, ArchiveDigits) {
  struct Case {
    int16_t own_net, own_node, net, node;
    const char* want;
  };
  // Each difference wraps to 16 bits: 250 - 251 gives FFFF, and -32768 - 32767 = -65535 gives
  // 0001.
  const Case cases[] = {
      {250, 12, 250, 5, "00000007"},     {250, 12, 251, 12, "FFFF0000"},
      {250, 12, 0, 0, "00FA000C"},       {1, 1, 2, 3, "FFFFFFFE"},
      {-32768, 0, 32767, 0, "00010000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveDigits(c.own_net, c.own_node, c.net, c.node), c.want)
        << c.own_net << "/" << c.own_node << " to " << c.net << "/" << c.node;
  }
}

TEST(PackerNamesTest, BatchName) {
  int16_t net = 0, node = 0;
  ASSERT_TRUE(ParseBatchName("00FA0005.UUT", &net, &node));
  EXPECT_EQ(net, 250);
  EXPECT_EQ(node, 5);
  // Lower-case hex is accepted, and FFFE read as signed 16 bits is -2.
  ASSERT_TRUE(ParseBatchName("fffe0001.uut", &net, &node));
  EXPECT_EQ(net, -2);
  EXPECT_EQ(node, 1);
  // A digit in the extension is accepted as well as letters.
  ASSERT_TRUE(ParseBatchName("00FA0005.UU1", &net, &node));
  // Rejected: wrong lengths, wildcards, signs, blanks, a non-hex digit, a missing dot, and
  // extension bytes that are neither letters nor digits.
  for (const char* name :
       {"A.UUT", "00FA00050.UUT", "????0005.UUT", "00FA000*.UUT",
        "-0FA0008.UUT", "00FA 007.UUT", "+0FA0008.UUT", "00FG0008.UUT",
        "00FA0008UUUT", "00FA0008.U*T", "00FA0008.U T", "00FA0008.U\\T"}) {
    EXPECT_FALSE(ParseBatchName(name, &net, &node)) << name;
  }
}

TEST(PackerNamesTest, SequenceCodes) {
  struct Case {
    const char* name;
    int sequence;  // -1: not an archive
  };
  // OT1 and UW1 use pairs found at odd offsets of the weekday table (1 and 3), which the two-byte
  // stepping never compares.
  const Case cases[] = {
      {"00000007.MO0", 0},  {"00000007.MO9", 9},  {"00000007.TU0", 10},
      {"00000007.WE3", 23}, {"00000007.TH4", 34}, {"00000007.FR5", 45},
      {"00000007.SA6", 56}, {"00000007.SU9", 69}, {"00000007.su9", 69},
      {"00000007.ZZ1", -1}, {"00000007.MOX", -1}, {"00000007.OT1", -1},
      {"00000007.UW1", -1}, {"0000007.MO0", -1},  {"00000007.MO10", -1},
      {"00000007.flo", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveSequence(c.name), c.sequence) << c.name;
    if (c.sequence >= 0) {
      std::string code = std::string(c.name).substr(9, 3);
      // Upper-cased because SequenceCode yields only upper case, so su9 is checked against SU9.
      for (char& ch : code) ch = static_cast<char>(toupper(ch));
      EXPECT_EQ(SequenceCode(c.sequence), code) << c.name;
    }
  }
}

TEST(PackerNamesTest, PackedNames) {
  struct Case {
    int32_t centiseconds;
    int day, month;
    const char* want;
  };
  // Expected digits follow the formula: 151 = 0x97, 11545611 = 0xB02C0B, 357913941 = 0x15555555.
  // The last case is 11545485 + 30 * 11545611 + 0xEAAAAAA9, which is 2^32 - 128 = 0xFFFFFF80.
  const Case cases[] = {
      {0, 1, 1, "00000000.PKU"},
      {113, 1, 1, "00000097.PKU"},  // 113 * 151 / 113 = 151
      {0, 2, 1, "00B02C0B.PKU"},    // one day: 11545611
      {0, 1, 2, "15555555.PKU"},    // one month: 357913941
      {0, 1, 7, "80000000.PKU"},    // July starts the upper half
      {0, 1, 12, "EAAAAAA9.PKU"},
      // Last hundredth of 31 December: just below 2^32.
      {8639999, 31, 12, "FFFFFF80.PKU"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedName(c.centiseconds, c.day, c.month), c.want)
        << c.centiseconds << " " << c.day << "." << c.month;
  }
}

}  // namespace
}  // namespace satchet
