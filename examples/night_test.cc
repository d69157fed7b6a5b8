// Runs of the night's job, examples/gateway-night: on the sample board with
// the built programs, and with stand-ins that end with chosen statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "common/text.h"

namespace testing_support {
namespace {

const std::string kExamples = GATEWAY_EXAMPLES_DIR;
const std::string kNight = kExamples + "/gateway-night";

// Runs the night's job with `args`, its error output joined to its output.
RunResult RunNight(const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& env) {
  std::vector<std::string> sh = {"-c", "exec \"$0\" \"$@\" 2>&1", kNight};
  sh.insert(sh.end(), args.begin(), args.end());
  return RunCommand("/bin/sh", sh, cwd, env);
}

// The sample board of examples/ on drive C: with nothing to do, run by the
// night's job with the built programs.
struct QuietBoard {
  TempDir board;
  QuietBoard() {
    for (const char* dir :
         {"GATE", "SPOOL/IN", "SPOOL/TOSS", "SPOOL/OUT", "FIDO/AREAS/CLANG",
          "FIDO/AREAS/MSDOS", "FIDO/AREAS/TEST", "FIDO/MAIL", "FIDO/BAD",
          "FIDO/OUT", "FIDO/OUT.001", "FIDO/NETMAIL", "FIDO/othernet.003"}) {
      MakeDirs(board / dir);
    }
    for (const char* f :
         {"Quellin.Cfg", "Ferrit.Cfg", "Pallamar.Cfg", "night.conf"}) {
      WriteFile(board / ("GATE/" + std::string(f)),
                ReadFile(kExamples + "/" + f));
    }
  }
  RunResult Night() {
    return RunNight({board / "GATE/night.conf"}, board.path,
                    {"DOSDRIVE_C=" + board.path,
                     "PATH=" + BuiltProgram("") + ":" + getenv("PATH")});
  }
  std::string Log() { return MaskLogDates(ReadFile(board / "GATE/gate.log")); }
};

TEST(NightTest, QuietNightPrintsNothingAndEndsWithZero) {
  QuietBoard b;
  const RunResult r = b.Night();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  const auto rec = MaskedLogRecord;
  EXPECT_EQ(rec("QUELLIN", "+", "Begin version 0.83") +
                rec("QUELLIN", "#", "No batched newsgroup files found") +
                rec("QUELLIN", "+", "End (1)") +
                rec("FERRIT", "+", "Begin version 0.81") +
                rec("FERRIT", "+", "End (0)") +
                rec("PALLAMAR", "+", "Begin version 0.86") +
                rec("PALLAMAR", "#", "No batched newsgroup files found") +
                rec("PALLAMAR", "+", "End (1)") +
                rec("SATCHET", "+", "Begin version 0.8 BETA") +
                rec("SATCHET", "#", "Nothing to pack in C:\\FIDO\\OUT\\") +
                rec("SATCHET", "+", "End (0)") +
                rec("SATCHET", "+", "Begin version 0.8 BETA") +
                rec("SATCHET", "#", "Nothing to pack in C:\\FIDO\\OUT.001\\") +
                rec("SATCHET", "+", "End (0)"),
            b.Log());
}

// Another night still at work holds a program's run lock: the night stops
// there, quietly, with 75.
TEST(NightTest, AnotherNightStillRunningStopsQuietly) {
  const struct {
    const char* lock;   // held while the night runs
    const char* tag;    // the program that finds it taken
    const char* after;  // a program that must not have run
  } cases[] = {
      {"GATE/.quellin.lock", "QUELLIN", "FERRIT"},
      {"FIDO/OUT/.satchet.lock", "SATCHET", "OUT.001"},
  };
  for (const auto& c : cases) {
    QuietBoard b;
    const int fd = open((b.board / c.lock).c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    const RunResult r = b.Night();
    close(fd);
    EXPECT_EQ(75, r.status) << c.lock;
    EXPECT_EQ("", r.out) << c.lock;
    const std::string log = b.Log();
    const std::string program =
        std::string(1, c.tag[0]) + gw::LowerCase(c.tag + 1);
    EXPECT_NE(
        std::string::npos,
        log.find(MaskedLogRecord(c.tag, "!", program + " is already running")))
        << log;
    EXPECT_EQ(std::string::npos, log.find(c.after)) << log;
  }
}

// Stand-ins for the five programs: each records its command line in
// `calls`, writes one console line (<name>_says, or "<name> console") and
// ends with the status that <name>_status gives (0 when unset).
struct StandIns {
  TempDir dir;
  StandIns() {
    MakeDirs(dir / "bin");
    for (const char* name :
         {"quellin", "ferrit", "pallamar", "satchet", "hedrel"}) {
      WriteScript(dir / ("bin/" + std::string(name)),
                  std::string("echo \"") + name + " $*\" >>../calls\n" +
                      "printf '%s\\r\\n' \"${" + name + "_says:-" + name +
                      " console}\"\n" + "exit ${" + name + "_status:-0}\n");
    }
    MakeDirs(dir / "gate");
    WriteFile(dir / "gate/night.conf", "BIN_DIR=" + dir.path + "/bin\n" +
                                           "QUELLIN=q.cfg\n"
                                           "SATCHET='-OA -PB\n"
                                           "-OC'\n"
                                           "HEDREL='-fC:\\X\\*.UUT -a'\n");
  }
};

TEST(NightTest, ExitStatusesDecideTheNight) {
  const std::string all =
      "quellin q.cfg\nferrit \npallamar \nsatchet -OA -PB\nsatchet -OC\n"
      "hedrel -fC:\\X\\*.UUT -a\n";
  // What the night shows of a program that warned or failed.
  const auto told = [](const std::string& name, int status,
                       const std::string& how) {
    return name + " console\ngateway-night: " + name + " ended with status " +
           std::to_string(status) + " (" + how + ")\n";
  };
  const std::string stops = "gateway-night: the night stops after ";
  struct Case {
    std::vector<std::string> statuses;  // "quellin_status=1", ...
    int night;
    std::string calls;  // the programs run, up to and with the last one
    std::string out;
  } cases[] = {
      {{}, 0, all, ""},
      // Nothing to do is an ordinary night.
      {{"quellin_status=1", "pallamar_status=1"}, 0, all, ""},
      // Warnings: the night goes on and ends with 1.
      {{"pallamar_status=3"}, 1, all, told("pallamar", 3, "warned")},
      {{"quellin_status=3", "hedrel_status=6"},
       1,
       all,
       told("quellin", 3, "warned") + told("hedrel", 6, "warned")},
      {{"satchet_status=4"},
       1,
       all,
       told("satchet", 4, "warned") + told("satchet", 4, "warned")},
      // A failure stops the night.
      {{"ferrit_status=2"},
       2,
       "quellin q.cfg\nferrit \n",
       told("ferrit", 2, "failed") + stops + "ferrit\n"},
      {{"quellin_status=4"},
       2,
       "quellin q.cfg\n",
       told("quellin", 4, "failed") + stops + "quellin\n"},
      {{"satchet_status=1"},
       2,
       "quellin q.cfg\nferrit \npallamar \nsatchet -OA -PB\n",
       told("satchet", 1, "failed") + stops + "satchet\n"},
      {{"hedrel_status=1"},
       2,
       all,
       told("hedrel", 1, "failed") + stops + "hedrel\n"},
      {{"pallamar_status=127"},
       2,
       "quellin q.cfg\nferrit \npallamar \n",
       told("pallamar", 127, "failed") + stops + "pallamar\n"},
      // Another night still running: stop quietly.
      {{"quellin_status=7"}, 75, "quellin q.cfg\n", ""},
      {{"ferrit_status=5"}, 75, "quellin q.cfg\nferrit \n", ""},
      {{"pallamar_status=7"}, 75, "quellin q.cfg\nferrit \npallamar \n", ""},
      {{"satchet_status=6"},
       75,
       "quellin q.cfg\nferrit \npallamar \nsatchet -OA -PB\n",
       ""},
      {{"pallamar_status=3", "hedrel_status=8"},
       75,
       all,
       told("pallamar", 3, "warned")},
  };
  for (const Case& c : cases) {
    StandIns s;
    const RunResult r = RunNight({"night.conf"}, s.dir / "gate", c.statuses);
    const std::string label = c.statuses.empty() ? "" : c.statuses[0];
    EXPECT_EQ(c.night, r.status) << label;
    EXPECT_EQ(c.calls, ReadFile(s.dir / "calls")) << label;
    EXPECT_EQ(c.out, r.out) << label;
  }
}

// -v shows every program's console as it runs, between the night's lines;
// a DOS path in a command line is shown as it is.
TEST(NightTest, VerboseShowsEveryProgram) {
  StandIns s;
  WriteFile(s.dir / "gate/night.conf",
            ReadFile(s.dir / "gate/night.conf") + "QUELLIN='c:\\new\\q.cfg'\n");
  const RunResult r =
      RunNight({"-v", "night.conf"}, s.dir / "gate", {"ferrit_status=2"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ(
      "=== gateway-night: quellin c:\\new\\q.cfg\nquellin console\r\n"
      "=== gateway-night: quellin ended with status 0 (done)\n"
      "=== gateway-night: ferrit \nferrit console\r\n"
      "=== gateway-night: ferrit ended with status 2 (failed)\n"
      "gateway-night: the night stops after ferrit\n",
      r.out);
}

// A night that finds the night's lock held stops at once, quietly: the
// other night's pallamar must not append to batches this one's satchet
// packs, nor the other way round.
TEST(NightTest, AnotherNightHoldingTheNightLockStopsQuietly) {
  StandIns s;
  const int fd = open((s.dir / "gate/.gateway-night.lock").c_str(),
                      O_CREAT | O_RDWR, 0644);
  ASSERT_EQ(0, flock(fd, LOCK_EX));
  const RunResult held = RunNight({"night.conf"}, s.dir / "gate", {});
  close(fd);
  EXPECT_EQ(75, held.status);
  EXPECT_EQ("", held.out);
  EXPECT_FALSE(Exists(s.dir / "calls"));
  // Released, the next night runs.
  EXPECT_EQ(0, RunNight({"night.conf"}, s.dir / "gate", {}).status);
  EXPECT_TRUE(Exists(s.dir / "calls"));
}

TEST(NightTest, WrongUsage) {
  StandIns s;
  WriteFile(s.dir / "gate/gone.conf", "GATE_DIR=" + s.dir.path + "/gone\n");
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-v"}, {"missing.conf"}, {"night.conf", "more"}, {"gone.conf"}};
  for (const auto& args : cases) {
    const RunResult r = RunNight(args, s.dir / "gate", {});
    EXPECT_EQ(64, r.status) << args.size();
    EXPECT_FALSE(Exists(s.dir / "calls"));
  }
}

}  // namespace
}  // namespace testing_support
