// Inbound files still being written.
//
// The news transport and the mailer run beside the programs of the suite and
// may still be writing an inbound file when the batch job reaches it.  Such
// a file must be neither read half nor deleted, so every inbound file passes
// two checks:
//
//   * It has settled.  A file whose last write lies less than
//     kSettleMilliseconds back is waited for until it is that old (never
//     longer than kSettleMilliseconds; a last-write time in the future, from
//     a clock set wrong, counts as just written).  When it has been written
//     again meanwhile, it is still being written: it is left for the next
//     run.
//   * It is unchanged.  The stamp of the file (size, last-write time,
//     identity) noted by that check is compared with its stamp right before
//     the file is deleted.  When they differ, the file was written while it
//     was read: it is kept, and read again in full on the next run.
#ifndef COMMON_INBOUND_GUARD_H_
#define COMMON_INBOUND_GUARD_H_

#include <cstdint>
#include <string_view>

#include "common/host.h"

namespace gw {

inline constexpr int kSettleMilliseconds = 2000;

// How long to wait for a file last written at `mtime_ns` when the clock
// reads `now_ns` (both nanoseconds since the epoch): 0 when it has settled.
int SettleWaitMilliseconds(int64_t mtime_ns, int64_t now_ns);

// The first check.  Fills *noted with the file's stamp and returns true when
// the file may be read now; false when it is still being written.  A file
// that cannot be stamped (gone, for instance) is passed on to be opened,
// which then reports it.
bool WaitUntilSettled(std::string_view path, host::FileStamp* noted);

// The second check: true when the file's stamp is still `noted`.
bool UnchangedSince(std::string_view path, const host::FileStamp& noted);

}  // namespace gw

#endif  // COMMON_INBOUND_GUARD_H_
