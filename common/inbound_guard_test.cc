/*
 * Checks the settle wait at its boundaries, and checks the stamp comparison against a rewrite and
 * a missing file.
 */
#include "common/inbound_guard.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(InboundGuardTest, SettleWait) {
  constexpr int64_t kMs = 1000000;
  constexpr int64_t kNow = 1700000000LL * 1000000000;
  struct {
    int64_t age_ns;
    int wait;
  } cases[] = {
      {3600000 * kMs, 0},     {2000 * kMs, 0}, {1999 * kMs, 1},
      {500 * kMs + 1, 1500},  {0, 2000},       {-1, 2000},
      {-3600000 * kMs, 2000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.wait, SettleWaitMilliseconds(kNow - c.age_ns, kNow))
        << c.age_ns;
  }
}

TEST(InboundGuardTest, UnchangedSince) {
  TempDir t;
  WriteFile(t / "n", "abc");
  SetMTime(t / "n", 1700000000);
  host::FileStamp noted;
  ASSERT_TRUE(WaitUntilSettled(t / "n", &noted));
  EXPECT_TRUE(UnchangedSince(t / "N", noted));
  // The rewrite puts back the old last-write time, so only the size tells the two stamps apart.
  WriteFile(t / "n", "abcd");
  SetMTime(t / "n", 1700000000);
  EXPECT_FALSE(UnchangedSince(t / "n", noted));
  EXPECT_FALSE(UnchangedSince(t / "gone", noted));
  EXPECT_TRUE(WaitUntilSettled(t / "gone", &noted));
}

}  // namespace
}  // namespace gw
