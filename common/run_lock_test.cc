/*
 * Checks the run lock in two ways. First, how a lock file's path is formed from the directory of
 * the configuration file and the program's title. Second, what each program does when started
 * while another holder keeps that file exclusively locked: it exits with its own busy status,
 * prints and logs that it is already running, and leaves its input unchanged. Once the lock is
 * released, a further run no longer reports it.
 */
#include "common/run_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::DosLines;
using testing_support::MakeDirs;
using testing_support::MaskedLogRecord;
using testing_support::MaskLogDates;
using testing_support::ReadFile;
using testing_support::RnewsArticle;
using testing_support::RunBuilt;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// DirectoryOf keeps everything up to and including the last backslash, slash or drive colon, so a
// bare name gives "". RunLockPath appends a dot, the title in lower case and ".lock" to that
// directory: "C:" and "Ferrit" give "C:.ferrit.lock".
TEST(RunLockTest, LockFileNames) {
  struct Case {
    std::string file, dir, program, lock;
  } cases[] = {
      {"Quellin.Cfg", "", "Quellin", ".quellin.lock"},
      {"C:\\FIDO\\PALLAMAR.CFG", "C:\\FIDO\\", "Pallamar",
       "C:\\FIDO\\.pallamar.lock"},
      {"C:FERRIT.CFG", "C:", "Ferrit", "C:.ferrit.lock"},
      {"/etc/gw/quellin.cfg", "/etc/gw/", "Quellin", "/etc/gw/.quellin.lock"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.dir, DirectoryOf(c.file));
    EXPECT_EQ(c.lock, RunLockPath(c.dir, c.program));
  }
}

// Each program, started while another run holds its lock, says so and
// touches none of its files.
TEST(RunLockTest, ASecondRunTellsAndTouchesNothing) {
  // One news batch serves as the content of the input and output files, so a run that did its work
  // would change something the test can see.
  const std::string batch = RnewsArticle({"Newsgroups: a.b"}, {"x"});
  // Fields of each case: busy is the exit status expected from the locked-out run. lock_dir is
  // where within the board that program keeps its lock. tag is the log record tag, empty where the
  // log is not checked. untouched names a file whose bytes must not change, empty where none is
  // checked.
  struct Case {
    std::string program, title, tag;
    int busy;
    std::string lock_dir;  // within the board
    std::vector<std::string> args;
    std::string config;  // name of the configuration file, if any
    std::vector<std::string> config_lines;
    std::string untouched;
  } cases[] = {
      {"quellin",
       "Quellin",
       "QUELLIN",
       7,
       "",
       {},
       "Quellin.Cfg",
       {"LOGFILE log", "INFILES in/*.*", "BEGIN_NEWSGROUPS", "end"},
       "in/b"},
      {"pallamar",
       "Pallamar",
       "PALLAMAR",
       7,
       "",
       {},
       "Pallamar.Cfg",
       {"LOGFILE log", "INFILES in/*.*"},
       "in/b"},
      {"ferrit",
       "Ferrit",
       "FERRIT",
       5,
       "",
       {},
       "Ferrit.Cfg",
       {"LOGFILE log"},
       ""},
      {"satchet",
       "Satchet",
       "SATCHET",
       6,
       "out/",
       {"-Oout/", "-P/bin/true", "-A1/1", "-Llog"},
       "",
       {},
       "out/00010002.UUT"},
      {"hedrel",
       "Hedrel",
       "",
       8,
       "in/",
       {"-fin/*.DZ", "-a"},
       "",
       {},
       "in/A.DZ"},
  };
  for (const Case& c : cases) {
    TempDir t;
    MakeDirs(t / "in");
    MakeDirs(t / "out");
    WriteFile(t / "in/b", batch);
    WriteFile(t / "in/A.DZ", "a batch to be given its header\n");
    WriteFile(t / "out/00010002.UUT", batch);
    // All three files get one fixed modification time, whatever the time the test runs.
    for (const char* f : {"in/b", "in/A.DZ", "out/00010002.UUT"}) {
      testing_support::SetMTime(t / f, 1700000000);
    }
    if (!c.config.empty()) {
      WriteFile(t / c.config, DosLines(c.config_lines));
    }
    // Stands for the other run: it opens the program's lock file and holds an exclusive lock on it
    // while the program is started.
    host::File held;
    int err = 0;
    ASSERT_TRUE(host::Open(t / RunLockPath(c.lock_dir, c.title),
                           host::OpenMode::kWrite, &held, &err));
    ASSERT_EQ(host::LockResult::kLocked, host::LockExclusive(&held, &err));
    // Read after the lock is held and before the run, so any write by the locked-out run shows as
    // a difference.
    const std::string before =
        c.untouched.empty() ? "" : ReadFile(t / c.untouched);

    const RunResult busy = RunBuilt(c.program, c.args, t.path);
    EXPECT_EQ(c.busy, busy.status) << c.program;
    // The notice is expected after a blank line, with CR LF line ends.
    EXPECT_NE(std::string::npos,
              busy.out.find("\r\n\r\n" + c.title + " is already running\r\n"))
        << busy.out;
    if (!c.tag.empty()) {
      // Dates are masked so records compare at any time. The log must end with the "already
      // running" record followed by the End record carrying the busy status, so nothing was logged
      // after them.
      const std::string log = MaskLogDates(ReadFile(t / "log"));
      const std::string tail =
          MaskedLogRecord(c.tag, "!", c.title + " is already running") +
          MaskedLogRecord(c.tag, "+", "End (" + std::to_string(c.busy) + ")");
      EXPECT_TRUE(log.ends_with(tail)) << log;
    }
    if (!c.untouched.empty()) {
      EXPECT_EQ(before, ReadFile(t / c.untouched)) << c.program;
    }

    // Released (as when the other run ends, however it ends), it is free.
    ASSERT_TRUE(host::Close(&held, &err));
    // The same arguments again; only the absence of the notice is checked, not the exit status.
    const RunResult free = RunBuilt(c.program, c.args, t.path);
    EXPECT_EQ(std::string::npos, free.out.find("already running")) << free.out;
  }
}

}  // namespace
}  // namespace gw
