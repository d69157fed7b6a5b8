// Helpers for the tests: temporary directories, whole-file reads and writes,
// and runs of the built programs with their console output and exit status.
#ifndef COMMON_TEST_SUPPORT_H_
#define COMMON_TEST_SUPPORT_H_

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A fresh directory under /tmp, removed with everything in it on
// destruction.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  // path + "/" + name
  std::string operator/(const std::string& name) const;
};

// Maps drive C: onto a directory (DOSDRIVE_C) for the life of a test.
struct DriveC {
  explicit DriveC(const std::string& dir);
  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDirs(const std::string& path);
// Sets the last-write time of a file (seconds since the epoch).
void SetMTime(const std::string& path, long long seconds);
// Names in a directory, sorted (no "." or "..").  Hidden names (beginning
// with ".": run locks, messages still being written) are left out unless
// `hidden` is set.
std::vector<std::string> ListDir(const std::string& path, bool hidden = false);

struct RunResult {
  int status = -1;      // exit status, or -1 when it did not exit normally
  bool killed = false;  // ended by SIGKILL
  std::string out;      // everything written to standard output
};

// Runs build/bin/<program> with `args` in directory `cwd`, with the extra
// environment variables `env` ("NAME=value") added to the current ones.
RunResult RunBuilt(const std::string& program,
                   const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& env = {});

// The same for the program at `path`.
RunResult RunCommand(const std::string& path,
                     const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::string>& env = {});

// RunBuilt as a user without privileges: a test running as root (as CI
// does) runs the program as user and group 65534 (nobody), whom permissions
// stop; any other test runs it as itself.  The program must be able to
// reach `cwd` and its files as that user.
RunResult RunBuiltUnprivileged(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::string& cwd,
                               const std::vector<std::string>& env = {});

// The path of build/bin/<program>.
std::string BuiltProgram(const std::string& program);

// Crash tests.  A built program runs with the crash shim preloaded
// (common/crash_shim.c), which counts the calls that change files (writes,
// renames, links, unlinks, truncations, syncs; writes to the console are not
// counted) and kills the program with SIGKILL right before a chosen one.  A
// test counts the calls of a full run on a copy of its fixture, then walks
// kill points: a fresh fixture, a run killed at the point, a rerun to the
// end, and its checks.
struct CrashPoint {
  std::string calls;  // kinds counted, e.g. "write,rename"; empty: all
  long at = 0;        // killed right before this call (from 1); 0: never
  bool torn = false;  // a write killed goes half way first
};

// RunBuilt with the shim preloaded; result.killed tells whether the run
// died at the point.
RunResult RunBuiltCrashing(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::string& cwd, const CrashPoint& point,
                           const std::vector<std::string>& env = {});

// Runs the program to its end and returns how many calls of the kinds in
// `calls` (all when empty) it made; its result goes to *result when given.
long CountCrashPoints(const std::string& program,
                      const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& calls,
                      const std::vector<std::string>& env = {},
                      RunResult* result = nullptr);

// The kill points to walk out of 1 .. total: `sample` of them spread evenly
// over the run, always with the first and the last (all of them when there
// are no more).  The environment variable GATEWAY_CRASH_WALK overrides the
// sample: a number, or "all" for every point (for a longer walk than CI's).
std::vector<long> CrashPointsToWalk(long total, long sample);

// Console output with each log date and time ("dd Mon hh:mm:ss") replaced by
// "DD MMM HH:MM:SS", for comparing log records.
std::string MaskLogDates(const std::string& text);
// One log record of program `tag` as MaskLogDates shows it:
// flag " DD MMM HH:MM:SS " tag " " message CR LF.
std::string MaskedLogRecord(const std::string& tag, const std::string& flag,
                            const std::string& message);

// The lines, each followed by `end`.
std::string JoinLines(const std::vector<std::string>& lines,
                      const std::string& end);
// Lines ended by CR LF, as configuration files are written.
std::string DosLines(const std::vector<std::string>& lines);
// Lines ended by LF, as news batches are written.
std::string LfLines(const std::vector<std::string>& lines);
// One article in rnews batch form: its batch line, the header lines, an
// empty line and the body, every line ended by LF.  The batch line announces
// the article's true length plus `delta`.
std::string RnewsArticle(const std::vector<std::string>& headers,
                         const std::vector<std::string>& body, int delta = 0);
// The same with every line, the batch line included, ended by CR LF and the
// carriage returns counted, as batches written on Windows look.
std::string RnewsArticleCrLf(const std::vector<std::string>& headers,
                             const std::vector<std::string>& body);

// Another program writing a file during a test: from construction to
// destruction a line "more" is appended to the file every 100 ms.
class KeepAppending {
 public:
  explicit KeepAppending(std::string path);
  ~KeepAppending();
  KeepAppending(const KeepAppending&) = delete;
  KeepAppending& operator=(const KeepAppending&) = delete;

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

// Watches the host operations that order durability: while it lives, every
// sync, delete and rename is recorded as "sync <path>", "delete <path>" or
// "rename <path>" (the path as the program gave it), and each sync fails
// with `sync_error` when that is not 0.  It is the host's fault hook.
class RecordHostOps {
 public:
  explicit RecordHostOps(int sync_error = 0);
  ~RecordHostOps();
  RecordHostOps(const RecordHostOps&) = delete;
  RecordHostOps& operator=(const RecordHostOps&) = delete;
  const std::vector<std::string>& ops() const;
};

// What `command` (a program on the PATH and its arguments, such as
// {"gzip", "-c"}) writes when given `input` on its standard input.
std::string Filtered(const std::vector<std::string>& command,
                     const std::string& input);

// Writes an executable shell script (a compressor stand-in).
void WriteScript(const std::string& path, const std::string& body);

}  // namespace testing_support

#endif  // COMMON_TEST_SUPPORT_H_
