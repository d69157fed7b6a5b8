/*
 * Tests for running programs. They cover exit codes, argument splitting, path arguments, signal
 * deaths and descriptor inheritance for RunProgram, shell-free filters with offsets and their open
 * errors for RunFilter, and how CommandTail joins arguments. Helper scripts are written into a
 * temporary directory and made executable.
 */
#include "common/host_programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(RunProgramTest, ExitCodesAndArguments) {
  TempDir t;
  EXPECT_EQ(0, RunProgram("/bin/true"));
  EXPECT_EQ(1, RunProgram("/bin/false"));
  EXPECT_EQ(-254, RunProgram(t / "no-such-program -x"));
  EXPECT_EQ(-1, RunProgram(""));
  WriteFile(t / "not-executable", "x");
  EXPECT_EQ(-251, RunProgram(t / "not-executable"));
  std::string script = t / "args.sh";
  WriteFile(script,
            "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$OUT\"\n"
            "exit 7\n");
  chmod(script.c_str(), 0755);
  setenv("OUT", (t / "out").c_str(), 1);
  WriteFile(t / "my batch", "");
  // The argument text splits into "-a" and "-b" despite the tab and doubled spaces, and "MY BATCH"
  // maps case-blind to the existing file as one argument.
  EXPECT_EQ(7, RunProgram(script + "  -a \t -b", {t / "MY BATCH"}));
  EXPECT_EQ("[-a]\n[-b]\n[" + t / "my batch" + "]\n", ReadFile(t / "out"));
  WriteFile(t / "sig.sh", "#!/bin/sh\nkill -9 $$\n");
  chmod((t / "sig.sh").c_str(), 0755);
  // A SIGKILL death gives 128 + 9 = 137.
  EXPECT_EQ(128 + 9, RunProgram(t / "sig.sh"));
  // The program inherits none of the suite's open files.
  File open_file;
  int err;
  ASSERT_TRUE(Open(t / "held", OpenMode::kAppend, &open_file, &err));
  WriteFile(t / "fd.sh",
            "#!/bin/sh\nif [ -e /proc/$$/fd/$1 ]; then exit 9; fi\nexit 0\n");
  chmod((t / "fd.sh").c_str(), 0755);
  // The script checks /proc for the descriptor number the suite holds open and exits 9 if the
  // child can see it.
  EXPECT_EQ(0, RunProgram(t / "fd.sh " + std::to_string(open_file.fd)));
  Close(&open_file, &err);
}

// A filter reads a file from an offset on and writes another, found on the
// PATH and started without a shell.
TEST(RunProgramTest, Filters) {
  TempDir t;
  WriteFile(t / "in", "skip this|keep $(this) 'and' *this*");
  int status = -1;
  int err = 0;
  // Offset 10 skips the ten bytes "skip this|".
  ASSERT_TRUE(RunFilter("cat", {}, t / "in", 10, t / "out", &status, &err));
  EXPECT_EQ(0, status);
  EXPECT_EQ("keep $(this) 'and' *this*", ReadFile(t / "out"));
  ASSERT_TRUE(
      RunFilter("tr", {"a-z", "A-Z"}, t / "in", 0, t / "out", &status, &err));
  EXPECT_EQ("SKIP THIS|KEEP $(THIS) 'AND' *THIS*", ReadFile(t / "out"));
  ASSERT_TRUE(RunFilter("false", {}, t / "in", 0, t / "out", &status, &err));
  EXPECT_EQ(1, status);
  ASSERT_TRUE(RunFilter("no-such-program-here", {}, t / "in", 0, t / "out",
                        &status, &err));
  // Even a program that was not found returns true, with the not-found code as its status.
  EXPECT_EQ(-254, status);
  EXPECT_FALSE(RunFilter("cat", {}, t / "gone", 0, t / "out", &status, &err));
  EXPECT_EQ(53, err);
  // The output path lies under a regular file, so the output cannot be created and nothing runs.
  EXPECT_FALSE(RunFilter("cat", {}, t / "in", 0, t / "in/out", &status, &err));
  EXPECT_EQ(76, err);
}

TEST(RunProgramTest, CommandTailJoinsTheWords) {
  char a0[] = "prog", a1[] = "-fC:\\X", a2[] = "-a", a3[] = " x";
  char* argv[] = {a0, a1, a2, a3};
  EXPECT_EQ("-fC:\\X -a  x", CommandTail(4, argv));
  EXPECT_EQ("", CommandTail(1, argv));
  char s0[] = "prog", s1[] = " ", s2[] = "y";
  char* spaced[] = {s0, s1, s2};
  EXPECT_EQ("y", CommandTail(3, spaced));
}

}  // namespace
}  // namespace host
