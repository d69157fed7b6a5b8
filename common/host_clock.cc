/*
 * Reads the system real-time clock and turns it into DOS-style local time and counters since local
 * midnight. Centiseconds and ClockTicks are both computed from Now, so they share its origin and
 * its resolution of hundredths.
 */
#include "common/host_clock.h"

#include <time.h>

#include <cerrno>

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
  // Dividing nanoseconds by 10^7 gives hundredths: 999,999,999 ns becomes 99, so the field stays
  // within 0-99.
  t.hundredths = int(ts.tv_nsec / 10000000);
  t.weekday = tm.tm_wday;
  return t;
}

int64_t WallClockNs() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + int64_t(ts.tv_nsec);
}

void SleepMilliseconds(int milliseconds) {
  struct timespec ts = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, and the
  // loop sleeps again for only that remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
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
