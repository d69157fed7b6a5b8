/*
 * Runs other programs directly with posix_spawn, mapping the program and path arguments through
 * HostPath. RunProgram checks that the program exists and is executable before spawning. RunFilter
 * instead opens the input and output files itself, then has the child inherit them as standard
 * input and output. Both flush the console before the child starts and hand the child to WaitFor.
 * WaitFor reaps it, drops every cached directory listing and turns the wait status into one exit
 * code. Failures to start become negative DOS-style codes through NotStarted.
 */
#include "common/host_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "common/host_console.h"
#include "common/host_dir_cache.h"
#include "common/host_errors.h"
#include "common/host_paths.h"

extern char** environ;

namespace host {

namespace {

// The words of an argument text, split at runs of spaces and tabs.
void AppendWords(std::string_view text, std::vector<std::string>* args) {
  // Each turn skips a run of blanks, then takes the word up to the next blank, so leading,
  // trailing and repeated blanks yield no empty words.
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) args->emplace_back(text.substr(i, j - i));
    i = j;
  }
}

// Waits for the program started as `pid`: its exit code, 128 + the signal
// that ended it, or 255.
int WaitFor(pid_t pid) {
  int status = 0;
  int waited;
  // A wait interrupted by a signal is retried, so an interruption is not taken for the child's
  // end.
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // The program may have created, renamed or deleted files in directories
  // whose listings are cached, possibly within the resolution of their
  // modification times: list them afresh.
  internal::ForgetListings();
  // A failed wait gives a fixed code, a 16-bit value read as signed like the not-started codes.
  if (waited < 0) return int(int16_t(0xFF1F));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

// The code of a program that could not be started.
int NotStarted(int rc) {
  // ENOENT gives -254 and EACCES or EPERM gives -251, matching RunProgram's own pre-checks; any
  // other spawn error gives a third code.
  return rc == ENOENT                    ? int(int16_t(0xFF02))
         : (rc == EACCES || rc == EPERM) ? int(int16_t(0xFF05))
                                         : int(int16_t(0xFF0B));
}

}  // namespace

int RunProgram(std::string_view command,
               const std::vector<std::string>& paths) {
  if (command.empty()) return -1;
  // Only the first space splits the program from its arguments, so a program path cannot hold a
  // space; a command starting with a space has an empty program and gives kNotFound.
  size_t sp = command.find(' ');
  std::string_view prog = command.substr(0, sp);
  std::string_view rest = sp == std::string_view::npos ? std::string_view()
                                                       : command.substr(sp + 1);
  constexpr int kNotFound = int(int16_t(0xFF02));
  constexpr int kAccessDenied = int(int16_t(0xFF05));
  if (prog.empty()) return kNotFound;
  std::string hp = HostPath(prog);
  struct stat st;
  // Checking before spawning gives "not found" and "access denied" without starting a process; a
  // directory or an unexecutable file counts as access denied.
  if (stat(hp.c_str(), &st) != 0) return kNotFound;
  if (!S_ISREG(st.st_mode) || access(hp.c_str(), X_OK) != 0) {
    return kAccessDenied;
  }
  std::vector<std::string> args;
  // The first argument is the mapped host path, not the text the user wrote.
  args.push_back(hp);
  AppendWords(rest, &args);
  // Each path stays one argument, spaces and all: "MY BATCH" reaches the program as the existing
  // "my batch".
  for (const std::string& p : paths) args.push_back(HostPath(p));
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change size between here and the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ConsoleFlush();
  pid_t pid;
  int rc =
      posix_spawn(&pid, hp.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return NotStarted(rc);
  return WaitFor(pid);
}

bool RunFilter(std::string_view program, const std::vector<std::string>& args,
               std::string_view input, int64_t offset, std::string_view output,
               int* exit_code, int* err) {
  *err = 0;
  // A nonzero injected fault is reported as the error before anything is opened.
  if (int e = internal::InjectedFault(Op::kOpen, input)) {
    *err = e;
    return false;
  }
  const std::string in_path = HostPath(input);
  const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  // A failed open or seek is turned into a DOS error through ErrorForPath on the host path, and a
  // descriptor already opened is closed.
  if (in < 0 || ::lseek(in, off_t(offset), SEEK_SET) < 0) {
    *err = internal::ErrorForPath(errno, in_path);
    if (in >= 0) ::close(in);
    return false;
  }
  const std::string out_path = HostPath(output);
  const int e = internal::InjectedFault(Op::kOpen, output);
  // The output is created or truncated with mode 0666, reduced by the process umask.
  const int out = e != 0
                      ? -1
                      : ::open(out_path.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    *err = e != 0 ? e : internal::ErrorForPath(errno, out_path);
    ::close(in);
    return false;
  }
  std::vector<std::string> words;
  words.emplace_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets copies of both files as descriptors 0 and 1. The originals carry O_CLOEXEC, so
  // they themselves are closed in the child.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  ConsoleFlush();
  pid_t pid;
  // posix_spawnp searches the PATH for a program name holding no "/".
  const int rc = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr,
                              argv.data(), environ);
  // The parent's copies are closed whether or not the spawn succeeded.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(out);
  *exit_code = rc != 0 ? NotStarted(rc) : WaitFor(pid);
  // A program that could not be started still returns true, with its NotStarted code in
  // *exit_code; false is kept for file errors.
  return true;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  // Arguments join with single spaces; leading spaces of the joined text are then cut but trailing
  // ones kept. For example {" ", "y"} joins to "  y", then gives "y".
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  size_t p = tail.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : tail.substr(p);
}

int ProcessId() { return int(::getpid()); }

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace host
