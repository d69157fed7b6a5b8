/*
 * Works out the settle wait and compares file stamps; the stamp filled by WaitUntilSettled is the
 * one UnchangedSince checks later.
 */
#include "common/inbound_guard.h"

namespace gw {

int SettleWaitMilliseconds(int64_t mtime_ns, int64_t now_ns) {
  const int64_t settle_ns = int64_t(kSettleMilliseconds) * 1000000;
  const int64_t age_ns = now_ns - mtime_ns;
  if (age_ns >= settle_ns) return 0;
  if (age_ns < 0) return kSettleMilliseconds;
  // Rounds up to whole milliseconds, so the wait never ends early: an age of 500 ms plus 1 ns
  // gives 1500.
  return int((settle_ns - age_ns + 999999) / 1000000);
}

bool WaitUntilSettled(std::string_view path, host::FileStamp* noted) {
  if (!host::StampFile(path, noted)) return true;
  const int wait = SettleWaitMilliseconds(noted->mtime_ns, host::WallClockNs());
  if (wait == 0) return true;
  host::SleepMilliseconds(wait);
  return UnchangedSince(path, *noted);
}

bool UnchangedSince(std::string_view path, const host::FileStamp& noted) {
  host::FileStamp now;
  return host::StampFile(path, &now) && now == noted;
}

}  // namespace gw
