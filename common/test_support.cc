/*
 * Provides test fixtures that last for a scope: a temporary directory removed on destruction, a
 * DOSDRIVE_C setting, a background appender and a host fault hook. It also runs programs in a
 * forked child whose standard output goes to a file under cwd, which is read back after waitpid.
 * Every program run goes through Run, which lays the caller's NAME=value overrides over the
 * inherited environment; crash runs first add the shim's variables through CrashEnvironment.
 * CountCrashPoints gives the total of counted calls, and CrashPointsToWalk turns that total into
 * the values to pass as CrashPoint::at. RecordHostOps and its hook share file-scope state, so a
 * second instance clears the first one's record.
 */
#include "common/test_support.h"

#include <signal.h>
#include <spawn.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "common/host.h"

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array rather
  // than a string literal.
  char tmpl[] = "/tmp/gwtest.XXXXXX";
  const char* p = mkdtemp(tmpl);
  if (p == nullptr) throw std::runtime_error("mkdtemp failed");
  path = p;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when the directory is already gone
  // or cannot be removed.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string TempDir::operator/(const std::string& name) const {
  return path + "/" + name;
}

// The overwrite flag replaces any DOSDRIVE_C already set, and the destructor unsets it rather than
// restoring an earlier value.
DriveC::DriveC(const std::string& dir) { setenv("DOSDRIVE_C", dir.c_str(), 1); }

DriveC::~DriveC() { unsetenv("DOSDRIVE_C"); }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // A failed open also leaves the stream failed, so the single check after the write covers both
  // open and write.
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A missing or unreadable file gives a marker naming the path instead of throwing, so a test
  // comparing contents fails and shows which file was absent.
  if (!f) return "<missing " + path + ">";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  // True for any kind of entry, directories included, since only stat's success is checked.
  return stat(path.c_str(), &st) == 0;
}

void MakeDirs(const std::string& path) { fs::create_directories(path); }

void SetMTime(const std::string& path, long long seconds) {
  struct utimbuf t;
  t.actime = static_cast<time_t>(seconds);
  t.modtime = static_cast<time_t>(seconds);
  utime(path.c_str(), &t);
}

std::vector<std::string> ListDir(const std::string& path, bool hidden) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) {
    std::string name = e.path().filename().string();
    // directory_iterator never yields "." or "..", so only names beginning with a dot are filtered
    // here.
    if (hidden || name[0] != '.') names.push_back(std::move(name));
  }
  // Sorting makes the result independent of the order the file system returns entries in.
  std::sort(names.begin(), names.end());
  return names;
}

std::string BuiltProgram(const std::string& program) {
  return std::string(GATEWAY_BIN_DIR) + "/" + program;
}

RunResult RunBuilt(const std::string& program,
                   const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& env) {
  return RunCommand(BuiltProgram(program), args, cwd, env);
}

namespace {

// RunCommand, as the unprivileged user 65534 when `unprivileged` and the
// test runs as root.
RunResult Run(const std::string& bin, const std::vector<std::string>& args,
              const std::string& cwd, const std::vector<std::string>& env,
              bool unprivileged) {
  RunResult r;
  // Runs may overlap (from several threads of one test).
  static std::atomic<int> runs{0};
  // The pid and a per-process counter keep the capture files of overlapping runs apart, and the
  // leading dot keeps them out of ListDir's default listing. The file lives in cwd, so the child
  // must be able to write there, also as the unprivileged user.
  std::string out_path = cwd + "/.stdout." + std::to_string(getpid()) + "." +
                         std::to_string(runs++);
  std::vector<std::string> argv_s;
  argv_s.push_back(bin);
  for (const auto& a : args) argv_s.push_back(a);
  std::vector<char*> argv;
  // argv points into the strings of argv_s, which stay alive in the child until execve copies
  // them.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_s;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    bool overridden = false;
    // An inherited variable is dropped when any override has the same name; matching "NAME=" means
    // an override "PATH=/x" drops an inherited PATH but not PATHEXT. Overrides are then appended
    // in the caller's order.
    for (const auto& x : env) {
      std::string name = x.substr(0, x.find('='));
      if (v.compare(0, name.size() + 1, name + "=") == 0) overridden = true;
    }
    if (!overridden) env_s.push_back(v);
  }
  for (const auto& x : env) env_s.push_back(x);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // The child sets up its directory and output before exec; any setup failure exits 127, the
    // same as a failed exec.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    FILE* f = freopen(out_path.c_str(), "wb", stdout);
    if (f == nullptr) _exit(127);
    freopen("/dev/null", "rb", stdin);
    // Supplementary groups and the group are changed before the user, because after setuid to a
    // non-root user the process may no longer change them; exit 126 marks a failed drop.
    if (unprivileged && getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
         setuid(65534) != 0)) {
      _exit(126);
    }
    execve(bin.c_str(), argv.data(), envp.data());
    // _exit keeps the child from flushing stdio buffers copied from the parent or running its exit
    // handlers.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Any signal gives status -1, but killed is set only for SIGKILL, the signal the crash shim
  // uses.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // The capture is read only after the child has ended, then removed so cwd holds no leftover
  // files.
  r.out = ReadFile(out_path);
  unlink(out_path.c_str());
  return r;
}

}  // namespace

RunResult RunCommand(const std::string& bin,
                     const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::string>& env) {
  return Run(bin, args, cwd, env, false);
}

RunResult RunBuiltUnprivileged(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::string& cwd,
                               const std::vector<std::string>& env) {
  return Run(BuiltProgram(program), args, cwd, env, true);
}

namespace {

// The environment of a run under the crash shim.
std::vector<std::string> CrashEnvironment(const CrashPoint& point,
                                          std::vector<std::string> env) {
  env.push_back(std::string("LD_PRELOAD=") + GATEWAY_CRASH_SHIM);
  // Leaving CRASH_CALLS unset when calls is empty makes the shim count all kinds.
  if (!point.calls.empty()) env.push_back("CRASH_CALLS=" + point.calls);
  env.push_back("CRASH_AT=" + std::to_string(point.at));
  if (point.torn) env.push_back("CRASH_TORN=1");
  // A sanitizer build's runtime need not come first: the shim sits below it.
  const char* asan = getenv("ASAN_OPTIONS");
  // The flag is appended to any inherited ASAN_OPTIONS: "detect_leaks=0" becomes
  // "detect_leaks=0:verify_asan_link_order=0".
  env.push_back(std::string("ASAN_OPTIONS=") +
                (asan != nullptr ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  return env;
}

}  // namespace

RunResult RunBuiltCrashing(const std::string& program,
                           const std::vector<std::string>& args,
                           const std::string& cwd, const CrashPoint& point,
                           const std::vector<std::string>& env) {
  return RunBuilt(program, args, cwd, CrashEnvironment(point, env));
}

long CountCrashPoints(const std::string& program,
                      const std::vector<std::string>& args,
                      const std::string& cwd, const std::string& calls,
                      const std::vector<std::string>& env, RunResult* result) {
  char tmpl[] = "/tmp/gwcount.XXXXXX";
  // mkstemp creates the file under a unique name; the descriptor is closed at once because only
  // the shim writes the count.
  const int fd = mkstemp(tmpl);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  // With at set to 0 the run is never killed, so every counted call is reached.
  std::vector<std::string> full = CrashEnvironment({calls, 0, false}, env);
  full.push_back(std::string("CRASH_COUNT_FILE=") + tmpl);
  RunResult r = RunBuilt(program, args, cwd, full);
  // If the shim never wrote the file, ReadFile's marker text parses as 0.
  const long count = std::atol(ReadFile(tmpl).c_str());
  unlink(tmpl);
  if (result != nullptr) *result = r;
  return count;
}

std::vector<long> CrashPointsToWalk(long total, long sample) {
  const char* walk = getenv("GATEWAY_CRASH_WALK");
  if (walk != nullptr && *walk != '\0') {
    // "all" walks every point; any other text goes through atol, so non-numeric text gives 0 and
    // ends in the single-point case below.
    sample = std::string(walk) == "all" ? total : std::atol(walk);
  }
  std::vector<long> points;
  if (total <= 0) return points;
  if (sample >= total) sample = total;
  // A sample below 2 walks only the last point, total.
  if (sample < 2) return {total};
  for (long i = 0; i < sample; ++i) {
    // Points run from 1 (i = 0) to total (i = sample - 1) in integer steps: total 10 and sample 4
    // give 1, 4, 7 and 10.
    const long at = 1 + (total - 1) * i / (sample - 1);
    if (points.empty() || points.back() != at) points.push_back(at);
  }
  return points;
}

std::string MaskLogDates(const std::string& text) {
  // Static, so the pattern is compiled once; it matches two digits, a space, three letters, a
  // space and hh:mm:ss.
  static const std::regex date(
      "[0-9][0-9] [A-Za-z]{3} [0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
  return std::regex_replace(text, date, "DD MMM HH:MM:SS");
}

std::string MaskedLogRecord(const std::string& tag, const std::string& flag,
                            const std::string& message) {
  return flag + " DD MMM HH:MM:SS " + tag + " " + message + "\r\n";
}

std::string JoinLines(const std::vector<std::string>& lines,
                      const std::string& end) {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

std::string DosLines(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\r\n");
}

std::string LfLines(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\n");
}

std::string RnewsArticle(const std::vector<std::string>& headers,
                         const std::vector<std::string>& body, int delta) {
  const std::string text = LfLines(headers) + "\n" + LfLines(body);
  // The length covers headers, the blank line and body; 40 bytes with delta -1 announces 39,
  // letting a test give a wrong count.
  return "#! rnews " + std::to_string(static_cast<int>(text.size()) + delta) +
         "\n" + text;
}

std::string RnewsArticleCrLf(const std::vector<std::string>& headers,
                             const std::vector<std::string>& body) {
  const std::string text = DosLines(headers) + "\r\n" + DosLines(body);
  // text.size() counts every carriage return, the blank line's included.
  return "#! rnews " + std::to_string(text.size()) + "\r\n" + text;
}

std::string Filtered(const std::vector<std::string>& command,
                     const std::string& input) {
  // Input and output pass through files rather than pipes, so a large output cannot block the
  // filter while the parent waits.
  TempDir t;
  WriteFile(t / "in", input);
  // The copy gives execvp the non-const char pointers it takes.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (freopen((t / "in").c_str(), "rb", stdin) == nullptr ||
        freopen((t / "out").c_str(), "wb", stdout) == nullptr) {
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A non-zero exit or death by signal throws with the program's name.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the filter failed: " + command[0]);
  }
  return ReadFile(t / "out");
}

KeepAppending::KeepAppending(std::string path)
    : path_(std::move(path)), writer_([this] {
        while (!stop_) {
          std::ofstream(path_, std::ios::app) << "more\n";
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      }) {}

KeepAppending::~KeepAppending() {
  // The thread sees stop_ only after its current sleep, so destruction can wait about 100 ms.
  stop_ = true;
  writer_.join();
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  // Mode 0755 lets execve run the file, and the #! line has it run by /bin/sh.
  chmod(path.c_str(), 0755);
}

namespace {
// The hook is a plain function, so it reaches the record and the error through these file-scope
// variables.
std::vector<std::string> g_host_ops;
int g_sync_error = 0;

int RecordHostOp(host::Op op, std::string_view path) {
  // Kinds other than these three are passed through unrecorded.
  const char* what = op == host::Op::kSync     ? "sync "
                     : op == host::Op::kDelete ? "delete "
                     : op == host::Op::kRename ? "rename "
                                               : nullptr;
  if (what != nullptr) g_host_ops.push_back(what + std::string(path));
  return op == host::Op::kSync ? g_sync_error : 0;
}
}  // namespace

RecordHostOps::RecordHostOps(int sync_error) {
  // Clearing here drops the record of any earlier instance.
  g_host_ops.clear();
  g_sync_error = sync_error;
  host::SetFaultHook(RecordHostOp);
}

// Only the hook is removed; the recorded operations stay until the next instance is constructed.
RecordHostOps::~RecordHostOps() { host::SetFaultHook(nullptr); }

const std::vector<std::string>& RecordHostOps::ops() const {
  return g_host_ops;
}

}  // namespace testing_support
