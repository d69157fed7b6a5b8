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
  ConsoleFlush();
  pid_t pid = fork();
  if (pid == 0) {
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

}  // namespace
}  // namespace host
