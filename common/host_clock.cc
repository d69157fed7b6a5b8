#include "common/host_clock.h"

#include <time.h>

namespace host {

LocalTime Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.hundredths = int(ts.tv_nsec / 10000000);
  t.weekday = tm.tm_wday;
  return t;
}

int32_t Centiseconds() {
  LocalTime t = Now();
  return t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.hundredths;
}

int32_t ClockTicks() {
  // The PC timer ran at 1193180 / 65536 ticks a second.
  return int32_t(int64_t(Centiseconds()) * 1193180 / 6553600);
}

}  // namespace host
