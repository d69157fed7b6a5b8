/*
 * Tests NextId against one fixed last state for each way the clock can stand, and the state file's
 * round trip and its rejection of damaged records.
 */
#include "exporter/message_id_state.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace ferrit {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(MessageIdStateTest, NextIdStaysAboveTheLastOne) {
  const IdState last{1993, 3, 5, 100};
  struct Case {
    IdState now;
    IdState want;
  } cases[] = {
      {{1993, 3, 5, 200}, {1993, 3, 5, 200}},  // the clock is ahead
      {{1993, 3, 5, 100}, {1993, 3, 5, 101}},  // the same tick
      {{1993, 3, 5, 50}, {1993, 3, 5, 101}},   // the last run ran ahead
      {{1993, 3, 6, 7}, {1993, 3, 6, 7}},      // a new day starts anew
      {{1993, 3, 4, 900}, {1993, 3, 5, 101}},  // a clock set back
  };
  for (const Case& c : cases) {
    const IdState got = NextId(last, c.now);
    EXPECT_EQ(got.year * 10000 + got.month * 100 + got.day,
              c.want.year * 10000 + c.want.month * 100 + c.want.day);
    EXPECT_EQ(got.tick, c.want.tick);
  }
  // A default state has tick -1, so the clock's tick 0 is taken unchanged.
  EXPECT_EQ(NextId(IdState(), {1993, 3, 5, 0}).tick, 0);
}

TEST(MessageIdStateTest, StateFileRoundTripAndDamage) {
  TempDir dir;
  const std::string path = dir / "FERRIT.MID";
  int err = 0;
  // The tick needs more than two bytes, so the upper bytes of the tick field are exercised too.
  ASSERT_TRUE(WriteIdState(path, {2024, 12, 31, 0x17ffff}, &err));
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), kIdStateLength);
  EXPECT_EQ(bytes.substr(0, 8), std::string("FMID\xe8\x07\x0c\x1f", 8));
  IdState s;
  ReadIdState(path, &s);
  EXPECT_EQ(s.year, 2024);
  EXPECT_EQ(s.tick, 0x17ffff);
  // The damaged records are too short, one byte too long, a wrong magic, and a changed tick byte
  // that breaks the CRC. Each must fail to decode, and reading it from the file must leave the
  // default tick -1.
  for (const std::string& damaged :
       {bytes.substr(0, 15), bytes + "x", "GMID" + bytes.substr(4),
        bytes.substr(0, 9) + "\x01" + bytes.substr(10)}) {
    IdState d;
    EXPECT_FALSE(DecodeIdState(damaged, &d));
    WriteFile(path, damaged);
    ReadIdState(path, &d);
    EXPECT_EQ(d.tick, -1);
  }
}

}  // namespace
}  // namespace ferrit
