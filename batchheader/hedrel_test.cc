// Runs of the built hedrel program in temporary directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/test_support.h"

namespace testing_support {
namespace {

const std::string kBanner =
    "Hedrel version 0.6 BETA for use with Pallamar\r\n\r\n";
const std::string kEnd = "\r\n\r\n";
const std::string kFinished = "\r\nFinished!\r\n" + kEnd;
const std::string kHeader = "#! cunbatch\n";
const std::string kBatch = "#! rnews 12\nHello world\n";

TEST(HedrelTest, UsageWhenNoFileMask) {
  const std::string usage = DosLines({
      "Usage: Hedrel -f[drive:][path]FILEMASK [-a] [-cCOMPRESS[_switches]]",
      "Specify filemask (wildcards may be used) and optionally the drive "
      "and/or",
      "pathspecs after the -f switch",
      "Use optional -a switch to ADD \"#! cunbatch\" header to files that do "
      "not",
      "already have it (default is to REMOVE header from files that DO have "
      "it).",
      "Use optional -c switch to shell to compression program after "
      "adding/removing",
      "header from each file.  This will cause processing in datestamp order.  "
      "Use",
      "underscore characters to replace spaces.  A typical invocation line "
      "would "
      "be:",
      "     HEDREL -fINFILE.DZ -cC:\\UTIL\\COMPRESS.EXE_-dfv",
      "If -c switch is not used, program will not attempt to shell to the "
      "compression",
      "program.  If -c switch IS used, be sure to specify full drive and path",
      "specification of compression program as shown in example above.",
      "See the manual page: man hedrel",
  });
  // Each case lacks a usable -f: no switches, an -f with no text, switches without -f, and
  // "x-fA.DZ", where the -f inside a word is not taken as a switch; each must show the usage and
  // exit with 1.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-f"}, {"-a", "-c/bin/true"}, {"x-fA.DZ"}};
  for (const auto& args : cases) {
    TempDir dir;
    // The run's working directory is a fresh temporary directory, so no batch file could be found
    // even if a mask were read.
    RunResult r = RunBuilt("hedrel", args, dir.path);
    EXPECT_EQ(1, r.status) << args.size();
    EXPECT_EQ(kBanner + usage + kEnd, r.out) << args.size();
  }
}

TEST(HedrelTest, AddsAndRemovesHeader) {
  struct Case {
    const char* label;
    std::string before;
    bool add;
    std::string after;
    const char* action;  // console line prefix, "" when unchanged
  };
  // Three full copy blocks of 16384 bytes plus 77 more make CopyRest loop several times and end on
  // a partial block, in both directions.
  const std::string big(3 * 16384 + 77, 'z');
  // The "crlf" cases check that "#! cunbatch\r\n" is not the header: removal leaves it, and adding
  // puts a real header in front of it. Files shorter than the 12-byte header line ("11 bytes",
  // "empty") are passed over without a console line.
  const Case cases[] = {
      {"remove", kHeader + kBatch, false, kBatch, "Removing header from"},
      {"add", kBatch, true, kHeader + kBatch, "Adding header to"},
      {"remove absent", kBatch, false, kBatch, ""},
      {"add present", kHeader + kBatch, true, kHeader + kBatch, ""},
      {"remove crlf", "#! cunbatch\r\n" + kBatch, false,
       "#! cunbatch\r\n" + kBatch, ""},
      {"add crlf", "#! cunbatch\r\n" + kBatch, true,
       kHeader + "#! cunbatch\r\n" + kBatch, "Adding header to"},
      {"remove header only", kHeader, false, "", "Removing header from"},
      {"remove 11 bytes", "#! cunbatch", false, "#! cunbatch", ""},
      {"add 11 bytes", "#! cunbatc\n", true, "#! cunbatc\n", ""},
      {"add empty", "", true, "", ""},
      {"add big", big, true, kHeader + big, "Adding header to"},
      {"remove big", kHeader + big, false, big, "Removing header from"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "A.DZ", c.before);
    // A.TXT does not match the *.DZ mask and must come through byte for byte.
    WriteFile(dir / "A.TXT", c.before);
    std::vector<std::string> args = {"-f" + dir.path + "/*.DZ"};
    if (c.add) args.push_back("-a");
    RunResult r = RunBuilt("hedrel", args, dir.path);
    std::string want = kBanner;
    if (*c.action)
      want += std::string(c.action) + " file " + dir.path + "/A.DZ\r\n";
    EXPECT_EQ(want + kFinished, r.out) << c.label;
    EXPECT_EQ(0, r.status) << c.label;
    EXPECT_EQ(c.after, ReadFile(dir / "A.DZ")) << c.label;
    EXPECT_EQ(c.before, ReadFile(dir / "A.TXT")) << c.label;
    // Only the two batches remain, so the temporary copy "Hedrel.~~~" has taken A.DZ's name by
    // rename and none is left behind.
    EXPECT_EQ((std::vector<std::string>{"A.DZ", "A.TXT"}), ListDir(dir.path))
        << c.label;
  }
}

// The rewritten batch keeps the permissions, owner and group of the one it
// replaces: a batch only the news user may read stays that way.
TEST(HedrelTest, RewrittenBatchKeepsModeOwnerAndGroup) {
  // Only root may give a file away; otherwise the own ids are checked.
  const bool root = geteuid() == 0;
  // As root the batch is given ids other than the runner's, so the copy's owner and group really
  // come from the batch; otherwise the runner's own ids are the only ones chown accepts.
  const uid_t uid = root ? 9 : geteuid();
  const gid_t gid = root ? 13 : getegid();
  // Both directions go through WriteCopy, where mode and owner are taken before any byte is
  // written.
  for (const bool add : {true, false}) {
    TempDir dir;
    const std::string batch = dir / "A.DZ";
    WriteFile(batch, add ? kBatch : kHeader + kBatch);
    ASSERT_EQ(0, chown(batch.c_str(), uid, gid));
    ASSERT_EQ(0, chmod(batch.c_str(), 0600));
    std::vector<std::string> args = {"-f" + dir.path + "/*.DZ"};
    if (add) args.push_back("-a");
    RunResult r = RunBuilt("hedrel", args, dir.path);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ(add ? kHeader + kBatch : kBatch, ReadFile(batch));
    struct stat st;
    ASSERT_EQ(0, stat(batch.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777) << add;
    EXPECT_EQ(uid, st.st_uid) << add;
    EXPECT_EQ(gid, st.st_gid) << add;
  }
}

// DOSDRIVE_C maps drive C: to the temporary directory, so DOS-style masks name files under it.
TEST(HedrelTest, DosPathsThroughDriveMapping) {
  struct Case {
    std::vector<std::string> args;
    const char* news_dir;  // where the batch lives under the drive
    std::string before;
    const char* action;
    const char* shown;  // the path as the console shows it
    std::string after;
  };
  // The second case uses "/F" and "/A" switches and spells the directory "news" where it was made
  // as "News"; the console shows the mask's spelling. The third uses a drive with no path, whose
  // directory prefix is just "c:".
  const Case cases[] = {
      {{"-fC:\\NEWS\\*.DZ"},
       "NEWS",
       kHeader + kBatch,
       "Removing header from",
       "C:\\NEWS\\IN.DZ",
       kBatch},
      {{"/FC:\\news\\*.dz", "/A"},
       "News",
       kBatch,
       "Adding header to",
       "C:\\news\\IN.DZ",
       kHeader + kBatch},
      {{"-fc:*.DZ"},
       "",
       kHeader + kBatch,
       "Removing header from",
       "c:IN.DZ",
       kBatch},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string news = *c.news_dir ? dir / c.news_dir : dir.path;
    MakeDirs(news);
    MakeDirs(dir / "work");
    WriteFile(news + "/IN.DZ", c.before);
    // The run starts in "work", so a drive-relative mask must still resolve through the drive
    // mapping and not the working directory.
    RunResult r =
        RunBuilt("hedrel", c.args, dir / "work", {"DOSDRIVE_C=" + dir.path});
    EXPECT_EQ(kBanner + c.action + " file " + c.shown + "\r\n" + kFinished,
              r.out)
        << c.shown;
    EXPECT_EQ(0, r.status) << c.shown;
    EXPECT_EQ(c.after, ReadFile(news + "/IN.DZ")) << c.shown;
    EXPECT_FALSE(Exists(news + "/Hedrel.~~~")) << c.shown;
    // "work" stays empty: the temporary copy is made in the mask's directory, never in the working
    // directory.
    EXPECT_EQ((std::vector<std::string>{}), ListDir(dir / "work")) << c.shown;
  }
}

// The logargs script appends each argument it gets, in brackets, to args.log, showing how the
// command line was split.
TEST(HedrelTest, CompressorRunsOldestFirstWithPathAsOneArgument) {
  TempDir dir;
  MakeDirs(dir / "in");
  const std::string log = dir / "args.log";
  WriteScript(dir / "logargs",
              "for a in \"$@\"; do echo \"[$a]\"; done >> " + log + "\n");
  // Written in name order, stamped in another: C oldest, then "a b", then A.
  WriteFile(dir / "in/A.DZ", kHeader + kBatch);   // changed
  WriteFile(dir / "in/a b.DZ", kBatch);           // needs no change
  WriteFile(dir / "in/C.DZ", kHeader + kBatch);   // changed
  WriteFile(dir / "in/SHORT.DZ", "#! cunbatch");  // too short: never run
  // Modification times run opposite to name order, so the file order can only come from the
  // timestamps: SHORT.DZ, C.DZ, "a b.DZ", A.DZ.
  SetMTime(dir / "in/A.DZ", 1700003000);
  SetMTime(dir / "in/a b.DZ", 1700002000);
  SetMTime(dir / "in/C.DZ", 1700001000);
  SetMTime(dir / "in/SHORT.DZ", 1700000000);
  // Underscores in the -c value become spaces, so "logargs_-dfv_-x" gives the script two switches
  // before the path.
  const std::string in = dir / "in/";
  RunResult r = RunBuilt(
      "hedrel", {"-f" + in + "*.DZ", "-c" + dir.path + "/logargs_-dfv_-x"},
      dir.path);
  const std::string cmd = dir.path + "/logargs -dfv -x ";
  // "a b.DZ" has no header and needs no change in remove mode, yet the compressor still runs on
  // it. SHORT.DZ, oldest but shorter than the header line, gets neither. Each "Executing" line is
  // followed by two empty lines, one before and one after the program runs.
  EXPECT_EQ(kBanner +
                DosLines({"Removing header from file " + in + "C.DZ",
                          "Executing:  " + cmd + in + "C.DZ", "", "",
                          "Executing:  " + cmd + in + "a b.DZ", "", "",
                          "Removing header from file " + in + "A.DZ",
                          "Executing:  " + cmd + in + "A.DZ", "", ""}) +
                kFinished,
            r.out);
  EXPECT_EQ(0, r.status);
  // The path with a space arrives as one argument, after the switches.
  EXPECT_EQ("[-dfv]\n[-x]\n[" + in + "C.DZ]\n" + "[-dfv]\n[-x]\n[" + in +
                "a b.DZ]\n" + "[-dfv]\n[-x]\n[" + in + "A.DZ]\n",
            ReadFile(log));
  EXPECT_EQ(kBatch, ReadFile(dir / "in/A.DZ"));
  EXPECT_EQ(kBatch, ReadFile(dir / "in/C.DZ"));
}

// A file name that begins with "-", in a mask without a directory, reaches
// the compression program as a path, not as one of its switches.
TEST(HedrelTest, NameLikeASwitchReachesTheCompressorAsAPath) {
  // The mask has no directory part, so the directory prefix is empty and the listed path is the
  // bare name "-x.DZ".
  TempDir dir;
  // args.log is relative: the script writes it in the run's working directory, which is dir.
  WriteScript(dir / "logargs",
              "for a in \"$@\"; do echo \"[$a]\"; done >> args.log\n");
  WriteFile(dir / "-x.DZ", kHeader + kBatch);
  RunResult r =
      RunBuilt("hedrel", {"-f*.DZ", "-c" + dir.path + "/logargs_-d"}, dir.path);
  EXPECT_EQ(0, r.status) << r.out;
  // RunCompressor prefixed "./" so the script sees a path and not a switch.
  EXPECT_EQ("[-d]\n[./-x.DZ]\n", ReadFile(dir / "args.log"));
  EXPECT_EQ(kBatch, ReadFile(dir / "-x.DZ"));
}

// The messages keep their DOS spacing: the number of a program that could
// not be started is followed by two spaces.
TEST(HedrelTest, CompressorFailureMessagesSpacedAsDosDid) {
  TempDir dir;
  WriteScript(dir / "fails", "exit 2\n");
  struct Case {
    std::string program;
    std::string message;
  };
  const std::string file = dir / "in/X.DZ";
  // A program exiting with 2 gives a positive result, printed with a space as its sign field. A
  // program that cannot be started gives a negative result, and the message then has two spaces
  // before "in".
  const Case cases[] = {
      {dir / "fails", "Compression program returned error 2"},
      {dir / "nowhere",
       "Error -254  in executing '" + dir.path + "/nowhere -d " + file + "'"},
  };
  for (const Case& c : cases) {
    MakeDirs(dir / "in");
    // X.DZ has no header and the run removes headers, so only the compressor acts, and its failure
    // leaves the batch unchanged.
    WriteFile(file, kBatch);
    RunResult r = RunBuilt(
        "hedrel", {"-f" + dir.path + "/in/*.DZ", "-c" + c.program + "_-d"},
        dir.path);
    EXPECT_EQ(kBanner +
                  DosLines({"Executing:  " + c.program + " -d " + file, "", "",
                            c.message}) +
                  kFinished,
              r.out)
        << c.program;
    // Both failures set exit code 3, yet the run still ends with "Finished!".
    EXPECT_EQ(3, r.status) << c.program;
    EXPECT_EQ(kBatch, ReadFile(file));
  }
}

TEST(HedrelTest, ListingOutcomes) {
  TempDir dir;
  WriteFile(dir / "notdir", "x");
  struct Case {
    std::string mask;
    std::string message;
    int status;
  };
  // A missing directory and a path through a regular file are both a bad path with exit code 1. A
  // mask matching nothing is no error: exit code 0, with the directory prefix shown.
  const Case cases[] = {
      {dir / "missing/*.DZ", "Invalid Path given in command line", 1},
      {dir / "notdir/*.DZ", "Invalid Path given in command line", 1},
      {dir / "*.NONE", "No files matching pattern found in " + dir.path + "/",
       0},
  };
  for (const Case& c : cases) {
    RunResult r = RunBuilt("hedrel", {"-f" + c.mask, "-a"}, dir.path);
    EXPECT_EQ(kBanner + c.message + "\r\n" + kEnd, r.out) << c.mask;
    EXPECT_EQ(c.status, r.status) << c.mask;
  }
}

// A copy left behind by an interrupted run is never treated as a batch.
TEST(HedrelTest, LeftoverTemporaryFileIsNoBatch) {
  TempDir dir;
  WriteFile(dir / "Hedrel.~~~", kBatch);
  WriteFile(dir / "B.DZ", kHeader + kBatch);
  // The *.* mask lists the leftover Hedrel.~~~ too. Without the IsTempName check, the -a run would
  // add a header to it, since it lacks one. B.DZ already has a header, so no file changes and only
  // the banner and "Finished!" appear.
  RunResult r = RunBuilt("hedrel", {"-f" + dir.path + "/*.*", "-a"}, dir.path);
  EXPECT_EQ(kBanner + kFinished, r.out);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kBatch, ReadFile(dir / "Hedrel.~~~"));
  EXPECT_EQ(kHeader + kBatch, ReadFile(dir / "B.DZ"));
}

// A name with backslashes, joined to the directory of the mask, would name
// a file elsewhere on a Linux file system; it is passed over.
TEST(HedrelTest, NameHoldingSeparatorsIsPassedOver) {
  TempDir dir;
  MakeDirs(dir / "in/q");
  // On Linux this is one file name in "in". Read with backslashes as separators it would lead from
  // in/q up to dir/X.DZ, which is why "in/q" exists and X.DZ is written at the top.
  WriteFile(dir / "in/q\\..\\..\\X.DZ", kHeader + kBatch);
  WriteFile(dir / "X.DZ", kHeader + kBatch);
  RunResult r = RunBuilt(
      "hedrel", {"-f" + dir.path + "/in/*.DZ", "-c/bin/true"}, dir.path);
  // Such a name is no file of the directory, so none is found.
  EXPECT_EQ(kBanner + "No files matching pattern found in " + dir.path +
                "/in/\r\n" + kEnd,
            r.out);
  EXPECT_EQ(0, r.status);
  // Neither file is changed and /bin/true never runs.
  EXPECT_EQ(kHeader + kBatch, ReadFile(dir / "X.DZ"));
  EXPECT_EQ(kHeader + kBatch, ReadFile(dir / "in/q\\..\\..\\X.DZ"));
}

// A batch compressed by ncompress with the header in front comes back as
// the original batch: hedrel removes the header and runs a small wrapper
// that decompresses the file in place (compress -d wants a .Z name).
TEST(HedrelTest, RealCompressRoundTrip) {
  if (!Exists("/usr/bin/compress")) GTEST_SKIP() << "no /usr/bin/compress";
  TempDir dir;
  std::string batch;
  // The batch is 2000 articles, so compress has real data to work on.
  for (int i = 0; i < 2000; ++i) {
    batch += "#! rnews 40\nSubject: article " + std::to_string(i) +
             "\n\nbody text body text\n";
  }
  WriteFile(dir / "orig", batch);
  ASSERT_EQ(0, system(("/usr/bin/compress -c " + dir.path + "/orig > " +
                       dir.path + "/orig.Z")
                          .c_str()));
  MakeDirs(dir / "in");
  WriteFile(dir / "in/NEWS.DZ", kHeader + ReadFile(dir / "orig.Z"));
  // compress -d wants a .Z name, so the wrapper decompresses to standard output into a side file,
  // then moves it over the batch. On failure it removes the side file and exits 1. The "--" keeps
  // a name beginning with "-" from reading as a switch.
  WriteScript(dir / "unbatchz",
              "f=\"$1\"\n"
              "/usr/bin/compress -dc -- \"$f\" > \"$f.tmp\" || "
              "{ rm -f -- \"$f.tmp\"; exit 1; }\n"
              "mv -f -- \"$f.tmp\" \"$f\"\n");
  RunResult r = RunBuilt(
      "hedrel", {"-f" + dir.path + "/in/*.DZ", "-c" + dir.path + "/unbatchz"},
      dir.path);
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(batch, ReadFile(dir / "in/NEWS.DZ"));
  // Only NEWS.DZ remains: neither the wrapper's side file nor Hedrel's temporary copy is left
  // behind.
  EXPECT_EQ((std::vector<std::string>{"NEWS.DZ"}), ListDir(dir / "in"));
}

}  // namespace
}  // namespace testing_support
