/*
 * Runs each case in a forked child, since both cases end the process. One case kills the child
 * with SIGKILL to show that a completed line reached standard output while unended text did not.
 * The other calls Exit to check which registered files are deleted or kept, and that a file still
 * holding buffered data is closed before its size is judged.
 */
#include "common/host_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

TEST(ConsoleTest, LinesSurviveAnAbnormalEnd) {
  TempDir t;
  std::string out = t / "out";
  // Flushing before the fork keeps pending parent output from being copied into the child's buffer
  // and written to the redirected output.
  ConsoleFlush();
  pid_t pid = fork();
  if (pid == 0) {
    // Sends the child's standard output, which ConsoleFlush writes to, into the file that the
    // parent reads afterwards.
    if (freopen(out.c_str(), "wb", stdout) == nullptr) _exit(1);
    ConsoleWrite("reported ");
    ConsoleLine("line");
    ConsoleWrite("partial");
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ("reported line\r\n", ReadFile(out));
}

// Exit closes every file first, then deletes what the run registered.
TEST(ConsoleTest, ExitDeletesRegisteredFiles) {
  TempDir t;
  for (const char* name : {"flag", "kept", "empty"}) {
    testing_support::WriteFile(t / name, "");
  }
  ConsoleFlush();
  pid_t pid = fork();
  if (pid == 0) {
    DeleteAtExit(t / "flag");
    DeleteAtExit(t / "kept");
    KeepAtExit(t / "kept");
    DeleteAtExit(t / "empty", true);
    File f;
    int err;
    if (!Open(t / "written", OpenMode::kAppend, &f, &err, 512)) _exit(1);
    if (!Write(&f, "x", &err)) _exit(1);  // still in the buffer
    // On disk the file is still 0 bytes at this point, so it survives only because Exit closes it,
    // writing the byte, before checking its size.
    DeleteAtExit(t / "written", true);
    Exit(4);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(4, WEXITSTATUS(status));
  EXPECT_FALSE(testing_support::Exists(t / "flag"));
  EXPECT_TRUE(testing_support::Exists(t / "kept"));
  EXPECT_FALSE(testing_support::Exists(t / "empty"));
  EXPECT_EQ("x", ReadFile(t / "written"));
}

}  // namespace
}  // namespace host
