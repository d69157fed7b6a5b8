/*
 * Tests the record layout, the console and log output of the reporting calls, and the closing
 * sequences. Calls that end the process run in separate processes, either gtest death tests or the
 * fork-based RunToEnd, so their console output and exit status can be checked. The log file,
 * appended to record by record, is what those runs leave behind for the parent to read.
 */
#include "common/gateway_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::MaskLogDates;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

GatewayLog PallamarLog(const std::string& name) {
  GatewayLog log;
  log.program_tag = "PALLAMAR";
  log.version = "0.86";
  log.log_name = name;
  return log;
}

std::string CaptureConsole(void (*body)(GatewayLog*), GatewayLog* log) {
  // The flush after the body makes sure text only buffered by ConsoleWrite is captured as well as
  // the lines ConsoleLine already wrote.
  testing::internal::CaptureStdout();
  body(log);
  host::ConsoleFlush();
  return testing::internal::GetCapturedStdout();
}

TEST(GatewayLogTest, RecordFormat) {
  TempDir t;
  GatewayLog log = PallamarLog("NUL");
  // SetLogName writes the Begin record at once, while the month string is still the default.
  SetLogName(&log, t / "news.log");
  // A mixed-case month string shows that the month name is copied from the string as it stands.
  log.month_string = "janfebmarAPRMAYJUNJULAUGSEPOCTNOVDEC";
  log.flag = ":";
  log.message = "Processing inbound file: X";
  LogLine(&log);
  std::string text = ReadFile(t / "news.log");
  EXPECT_EQ(
      "+ DD MMM HH:MM:SS PALLAMAR Begin version 0.86\r\n"
      ": DD MMM HH:MM:SS PALLAMAR Processing inbound file: X\r\n",
      MaskLogDates(text));
  // Day, month name from the month string, 24-hour time.
  host::LocalTime now = host::Now();
  std::string month = MonthName(log.month_string, now.month);
  // Only the second record must carry the month taken from the altered string; the first is
  // checked just for shape.
  std::regex shape(
      "\\+ [0-3][0-9] [A-Za-z]{3} [0-2][0-9]:[0-5][0-9]:[0-5][0-9] "
      "PALLAMAR Begin version 0.86\r\n: [0-3][0-9] " +
      month + " .*\r\n");
  EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

TEST(GatewayLogTest, ReportGoesToConsoleAndLogUnlessNul) {
  TempDir t;
  // Lower-case "nul" also counts as no log, so only the console line appears.
  GatewayLog log = PallamarLog("nul");
  log.message = "warning";
  EXPECT_EQ("warning\r\n", CaptureConsole(ReportError, &log));
  EXPECT_EQ("!", log.flag);
  log.log_name = t / "x.log";
  log.message = "No batched newsgroup files found";
  log.flag = "#";
  EXPECT_EQ("No batched newsgroup files found\r\n",
            CaptureConsole(Report, &log));
  EXPECT_EQ("# DD MMM HH:MM:SS PALLAMAR No batched newsgroup files found\r\n",
            MaskLogDates(ReadFile(t / "x.log")));
}

TEST(GatewayLogTest, UnwritableLogIsReportedAndIgnored) {
  TempDir t;
  GatewayLog log = PallamarLog(t / "nodir/x.log");
  log.message = "m";
  EXPECT_EQ("m\r\nError while attempting to open log file " +
                t / "nodir/x.log" + "\r\n",
            CaptureConsole(ReportError, &log));
  // Writing to /dev/full fails. Whether it fails at Write or when Close flushes, the console
  // message is the same.
  log.log_name = "/dev/full";
  EXPECT_EQ("m\r\nError while writing to log file /dev/full\r\n",
            CaptureConsole(ReportError, &log));
  // A failing log leaves the exit code untouched.
  EXPECT_EQ(0, log.exit_code);
}

TEST(GatewayLogTest, EachRecordOpensTheLogAfresh) {
  TempDir t;
  GatewayLog log = PallamarLog("NUL");
  SetLogName(&log, t / "news.log");
  // Another program rotates the log between two records.
  ASSERT_EQ(0, std::rename((t / "news.log").c_str(), (t / "old.log").c_str()));
  WriteFile(t / "news.log", "other\r\n");
  Report(&log, "+", "next");
  EXPECT_EQ("other\r\n+ DD MMM HH:MM:SS PALLAMAR next\r\n",
            MaskLogDates(ReadFile(t / "news.log")));
  EXPECT_EQ("+ DD MMM HH:MM:SS PALLAMAR Begin version 0.86\r\n",
            MaskLogDates(ReadFile(t / "old.log")));
}

TEST(GatewayLogTest, ErrorMessageForms) {
  EXPECT_EQ("(Err = 53) Can't open input file NEWS0001.NWS",
            ErrMessage(53, "Can't open input file NEWS0001.NWS"));
  EXPECT_EQ("(Err = 53 ) Unable to open configuration file Quellin.Cfg",
            ErrMessageSpaceAfterNumber(
                53, "Unable to open configuration file Quellin.Cfg"));
}

TEST(GatewayLogDeathTest, EndAndFinish) {
  TempDir t;
  GatewayLog log = PallamarLog(t / "end.log");
  // Each EXPECT_EXIT runs in a child process, so this exit code of 5 stays in the parent's log
  // until reset. The runs share only the log file, which gains one End record per run plus the
  // error record FatalError writes.
  log.exit_code = 5;
  EXPECT_EXIT(EndProgram(&log), testing::ExitedWithCode(5), "");
  log.exit_code = 0;
  EXPECT_EXIT(FatalError(&log, 6, "(Err = 61) Error writing output file x"),
              testing::ExitedWithCode(6), "");
  log.exit_code = 0;
  EXPECT_EXIT(FinishProgram(&log), testing::ExitedWithCode(0), "");
  EXPECT_EQ(
      "+ DD MMM HH:MM:SS PALLAMAR End (5)\r\n"
      "! DD MMM HH:MM:SS PALLAMAR (Err = 61) Error writing output file x\r\n"
      "+ DD MMM HH:MM:SS PALLAMAR End (6)\r\n"
      "+ DD MMM HH:MM:SS PALLAMAR End (0)\r\n",
      MaskLogDates(ReadFile(t / "end.log")));
}

TEST(GatewayLogDeathTest, ProgramWithoutLogWritesNoEndRecord) {
  TempDir t;
  GatewayLog log = PallamarLog(t / "none.log");
  log.keeps_log = false;
  log.exit_code = 3;
  EXPECT_EXIT(EndProgram(&log), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(FinishProgram(&log), testing::ExitedWithCode(3), "");
  // With keeps_log false neither sequence writes a record, so the log file is never created.
  EXPECT_TRUE(host::FileMissing(t / "none.log"));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Console output and exit status of a closing sequence, run in a child.
struct Ending {
  // Everything the child wrote to stdout, read back from a file.
  std::string console;
  // The child's exit code, or -1 when it did not exit normally.
  int status;
};

Ending RunToEnd(GatewayLog log, void (*body)(GatewayLog*)) {
  // The child leaves through _exit, so only the parent's TempDir removes the directory.
  TempDir t;
  std::string out = t / "console";
  // Flushing before fork keeps text already buffered in the parent from being written a second
  // time by the child.
  host::ConsoleFlush();
  pid_t pid = fork();
  if (pid == 0) {
    // 99 marks a failed redirection of stdout.
    if (std::freopen(out.c_str(), "wb", stdout) == nullptr) _exit(99);
    body(&log);
    // The bodies are closing sequences that never return, so 98 marks a body that did.
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {ReadFile(out), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(GatewayLogTest, ClosingSequencesOnTheConsole) {
  struct {
    const char* name;
    void (*body)(GatewayLog*);
    bool quiet;
    int exit_code;
    std::string console;
  } cases[] = {
      {"end", [](GatewayLog* l) { EndProgram(l); }, false, 4, "\r\n\r\n"},
      {"finish", [](GatewayLog* l) { FinishProgram(l); }, false, 0,
       "\r\nFinished!\r\n\r\n\r\n"},
      {"finish quiet", [](GatewayLog* l) { FinishProgram(l); }, true, 1,
       "\r\n\r\n"},
      {"fatal", [](GatewayLog* l) { FatalError(l); }, false, 6,
       "\r\n(Err = 61) Error writing output file X\r\n\r\n\r\n"},
      {"leave", [](GatewayLog* l) { LeaveProgram(l->exit_code); }, false, 7,
       ""},
  };
  for (const auto& c : cases) {
    GatewayLog log = PallamarLog("NUL");
    log.quiet = c.quiet;
    log.exit_code = int16_t(c.exit_code);
    // Every case gets the same message, but only FatalError prints it: one empty line, the
    // message, then EndProgram's two empty lines. The log is NUL, so no record is written.
    log.message = "(Err = 61) Error writing output file X";
    Ending e = RunToEnd(log, c.body);
    EXPECT_EQ(c.console, e.console) << c.name;
    EXPECT_EQ(c.exit_code, e.status) << c.name;
  }
}

}  // namespace
}  // namespace gw
