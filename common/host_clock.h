// The clock: local date and time, and the two counters the programs time
// themselves with, hundredths of a second and PC timer ticks since local
// midnight.
#ifndef COMMON_HOST_CLOCK_H_
#define COMMON_HOST_CLOCK_H_

#include <cstdint>

namespace host {

struct LocalTime {
  int year, month, day;  // four-digit year, 1-12, 1-31
  int hour, minute, second, hundredths;
  int weekday;  // 0 Sunday .. 6 Saturday
};
LocalTime Now();
// Hundredths of a second since local midnight.
int32_t Centiseconds();
// The wall clock in nanoseconds since the epoch (the clock of last-write
// times).
int64_t WallClockNs();
// Waits the given number of milliseconds.
void SleepMilliseconds(int milliseconds);
// Timer ticks since local midnight (about 18.2 a second).
int32_t ClockTicks();

}  // namespace host

#endif  // COMMON_HOST_CLOCK_H_
