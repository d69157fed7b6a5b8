// The run lock: one run of a program at a time.
//
// cron may start a program while its previous run is still at work; two
// runs over the same files would toss or route every article twice.  So
// every program of the suite holds an exclusive lock for its whole run,
// taken as soon as it knows where its files are and before it touches any
// of them: the system's lock (flock) on a lock file of its own,
//
//   ".<program>.lock"      ".quellin.lock", ".pallamar.lock", ...
//
// in the directory of the configuration file (quellin, pallamar, ferrit),
// in the outbound directory (satchet) or in the directory of the file mask
// (hedrel).  The system releases the lock when the process ends, however it
// ends, so a crash leaves no stale lock behind; the file itself stays, empty,
// and is never read or written.  Its name begins with ".", so no listing of
// the suite ever takes it, and neither do news servers, mailers or tossers
// scanning the same directories.
//
// A second run reports "<Program> is already running" on the console and in
// the log (flag "!") and ends with the program's own exit code, having
// touched nothing.
#ifndef COMMON_RUN_LOCK_H_
#define COMMON_RUN_LOCK_H_

#include <string>
#include <string_view>

#include "common/failure.h"

namespace gw {

// The lock file of `program` ("Quellin") in directory `dir`: a path that
// ends with a separator, a drive ("C:"), or "" for the current directory.
std::string RunLockPath(std::string_view dir, std::string_view program);

// The directory a file lies in, for RunLockPath: everything up to its last
// separator, the drive of "C:NAME", "" for a bare name.
std::string DirectoryOf(std::string_view file_path);

// Takes the run lock of `program` in directory `dir` (RunLockPath) and
// holds it to the end of the run.  Returns false when the run must end,
// with *failure filled for the main routine's fatal error:
//   * another run holds it: "<program> is already running", `busy_code`;
//   * the lock file cannot be opened or locked: "(Err = n) Can't lock " and
//     the path, `failed_code`.  A lock file the run may not create or write
//     is still used when it exists and can be read, so a sysop can provide
//     one in a directory the run cannot write.
// A directory that does not exist lets the run go on without the lock: it
// has nothing to touch there, and reports the missing directory itself.
bool HoldRunLock(std::string_view program, std::string_view dir, int busy_code,
                 int failed_code, Failure* failure);

}  // namespace gw

#endif  // COMMON_RUN_LOCK_H_
