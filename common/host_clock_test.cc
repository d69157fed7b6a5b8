#include "common/host_clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace host {
namespace {

// The local time and the counters agree with the system clock read around
// them (a second's slack for a run that crosses a second boundary).
TEST(ClockTest, AgreesWithTheSystemClock) {
  time_t before = time(nullptr);
  LocalTime now = Now();
  int32_t centiseconds = Centiseconds();
  int32_t ticks = ClockTicks();
  time_t after = time(nullptr);
  struct tm b, a;
  localtime_r(&before, &b);
  localtime_r(&after, &a);
  EXPECT_TRUE(now.year == b.tm_year + 1900 || now.year == a.tm_year + 1900);
  EXPECT_TRUE(now.month == b.tm_mon + 1 || now.month == a.tm_mon + 1);
  EXPECT_TRUE(now.day == b.tm_mday || now.day == a.tm_mday);
  EXPECT_TRUE(now.weekday == b.tm_wday || now.weekday == a.tm_wday);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LT(now.hundredths, 100);
  const int32_t low = (b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec) * 100;
  const int32_t high = (a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec) * 100 + 99;
  if (low > high) {
    GTEST_SKIP() << "the clock passed midnight during the reading";
  }
  const int32_t at_now = now.hour * 360000 + now.minute * 6000 +
                         now.second * 100 + now.hundredths;
  EXPECT_GE(at_now, low);
  EXPECT_LE(at_now, high);
  EXPECT_GE(centiseconds, low);
  EXPECT_LE(centiseconds, high);
  // 1193180 / 65536 ticks a second.
  EXPECT_GE(ticks, int32_t(int64_t(low) * 1193180 / 6553600));
  EXPECT_LE(ticks, int32_t(int64_t(high) * 1193180 / 6553600) + 1);
}

}  // namespace
}  // namespace host
