/*
 * Exercises the host layer that lets DOS-style code work on a POSIX file system. It covers drive
 * C: mapped through the DOSDRIVE_C variable, and names resolved without regard to case through
 * directory listings that must still notice files made by this run, by other programs and by
 * RunProgram. It also covers file calls that report DOS error numbers, the null device, the fault
 * hook, directory searches, program launching and the console. Each test works in its own TempDir,
 * and DriveC holds the drive mapping only while it is in scope.
 */
#include "common/host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/test_support.h"

namespace host {
namespace {

using testing_support::Exists;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

// Maps drive C: onto a temporary directory for the life of a test.
struct DriveC {
  // The third argument of setenv replaces any value already set, and the destructor removes the
  // variable instead of restoring it, so a nested DriveC would end the outer mapping too.
  explicit DriveC(const std::string& dir) {
    setenv("DOSDRIVE_C", dir.c_str(), 1);
  }
  ~DriveC() { unsetenv("DOSDRIVE_C"); }
};

TEST(HostPathTest, SeparatorsAndJoins) {
  // LastSeparator gives the length of the directory part through the last backslash or slash: in
  // C:\OUT\X the last backslash is byte 6, so 7; a drive colon does not count, so C:X gives 0.
  EXPECT_EQ(7, LastSeparator("C:\\OUT\\X"));
  EXPECT_EQ(5, LastSeparator("/tmp/x"));
  EXPECT_EQ(0, LastSeparator("C:X"));
  // Only a host absolute path gets '/'; drive, relative and mixed spellings get a backslash.
  EXPECT_EQ('/', SeparatorFor("/var/spool"));
  EXPECT_EQ('\\', SeparatorFor("C:\\OUT"));
  EXPECT_EQ('\\', SeparatorFor("OUT"));
  EXPECT_EQ('\\', SeparatorFor("C:\\a/b"));
}

TEST(HostPathTest, DrivesAndCase) {
  TempDir t;
  MakeDirs(t / "Fido/Out");
  WriteFile(t / "Fido/Out/00FA0005.uut", "x");
  DriveC c(t.path);
  // Each DOS spelling is resolved component by component to the case on disk. Doubled and trailing
  // backslashes are dropped, and C:FIDO starts from the drive's root. A component that does not
  // exist (NEW, X.MSG) keeps the spelling given.
  struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"C:\\FIDO\\OUT\\00FA0005.UUT", t / "Fido/Out/00FA0005.uut"},
      {"c:/fido/out/00fa0005.uut", t / "Fido/Out/00FA0005.uut"},
      {"C:FIDO\\OUT", t / "Fido/Out"},
      {"C:\\FIDO\\\\OUT\\", t / "Fido/Out"},
      {"C:\\FIDO\\NEW\\X.MSG", t / "Fido/NEW/X.MSG"},
      {"C:\\", t.path},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, HostPath(c.in)) << c.in;
  }
  // This test sets no mapping for Q:, and the path is expected under the host root; only the first
  // 11 bytes are compared.
  EXPECT_EQ("/etc/passwd", HostPath("Q:\\ETC\\PASSWD").substr(0, 11));
}

TEST(HostPathTest, ExactMatchWinsAndVariantsAreDeterministic) {
  TempDir t;
  WriteFile(t / "a.msg", "lower");
  WriteFile(t / "A.msg", "mixed");
  WriteFile(t / "A.MSG", "upper");
  // A file spelled exactly as asked is chosen even when case variants of it exist.
  EXPECT_EQ(t / "a.msg", HostPath(t / "a.msg"));
  EXPECT_EQ(t / "A.MSG", HostPath(t / "A.MSG"));
  // No exact match: the variant first in byte order.
  EXPECT_EQ(t / "A.MSG", HostPath(t / "a.Msg"));
}

TEST(HostFileTest, CreateUsesExistingCaseVariant) {
  TempDir t;
  WriteFile(t / "1.msg", "old");
  File f;
  int err;
  // Opening 1.MSG for writing truncates and writes the existing 1.msg instead of making a second
  // file that differs only in case.
  ASSERT_TRUE(Open(t / "1.MSG", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Write(&f, "new", &err));
  ASSERT_TRUE(Close(&f, &err));
  EXPECT_FALSE(Exists(t / "1.MSG"));
  EXPECT_EQ("new", ReadFile(t / "1.msg"));
  // A name created by this run is found in another case at once.
  ASSERT_TRUE(Open(t / "2.MSG", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Close(&f, &err));
  EXPECT_EQ(t / "2.MSG", HostPath(t / "2.msg"));
  // Deleting through another case removes 2.MSG, and afterwards a name with no match on disk
  // resolves to the spelling given.
  ASSERT_TRUE(DeleteFile(t / "2.msg", &err));
  EXPECT_FALSE(Exists(t / "2.MSG"));
  EXPECT_EQ(t / "2.msg", HostPath(t / "2.msg"));
}

TEST(HostFileTest, SeesFilesMadeBehindItsBack) {
  TempDir t;
  // The first lookup finds no match; a file made afterwards without the host layer must be found
  // by the next lookup.
  EXPECT_EQ(t / "x.txt", HostPath(t / "x.txt"));
  WriteFile(t / "X.TXT", "outside");
  EXPECT_EQ(t / "X.TXT", HostPath(t / "x.txt"));
}

// Each directory below is given the same modification time before and after
// a change, as when the change falls within the resolution of the file
// system's time stamps.
constexpr long long kStamp = 1700000000;

TEST(HostFileTest, OneListingForEverySpellingOfADirectory) {
  TempDir t;
  // With a trailing slash on the mapping, C:x.txt and t / "X.TXT" name the same directory in two
  // spellings. The time stamp is reset after the create, so only the host layer's own record of
  // the create can let the second lookup see X.TXT.
  DriveC c(t.path + "/");
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "x.txt", HostPath("C:x.txt"));
  File f;
  int err;
  ASSERT_TRUE(Open(t / "X.TXT", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Close(&f, &err));
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "X.TXT", HostPath("C:x.txt"));
}

TEST(HostFileTest, ListsAgainAfterAProgramRan) {
  TempDir t;
  std::string script = t / "make.sh";
  WriteFile(script, "#!/bin/sh\n: > \"$1/Y.TXT\"\n");
  chmod(script.c_str(), 0755);
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "y.txt", HostPath(t / "y.txt"));
  // The script creates Y.TXT and the time stamp is reset again, so the lookup afterwards finds it
  // only if running a program makes directories be listed anew.
  EXPECT_EQ(0, RunProgram(script, {t.path}));
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "Y.TXT", HostPath(t / "y.txt"));
}

TEST(HostFileTest, DeletingOneCaseVariantLeavesTheOthers) {
  TempDir t;
  WriteFile(t / "a.msg", "");
  WriteFile(t / "A.MSG", "");
  int err;
  struct {
    const char* deleted;
    std::string found;
  } steps[] = {
      {nullptr, t / "A.MSG"},
      {"A.MSG", t / "a.msg"},
      {"a.msg", t / "a.Msg"},
  };
  // While both variants exist the byte-order first, A.MSG, wins; once both are deleted the name
  // comes back as given.
  for (const auto& s : steps) {
    if (s.deleted != nullptr) {
      ASSERT_TRUE(DeleteFile(t / s.deleted, &err));
    }
    EXPECT_EQ(s.found, HostPath(t / "a.Msg")) << s.found;
  }
}

TEST(HostFileTest, ClosedWhenReopenedOrOutOfScope) {
  TempDir t;
  int err;
  File f;
  // Opening f again for b must close a first, which writes out what was buffered; g's data reaches
  // disk when g goes out of scope.
  ASSERT_TRUE(Open(t / "a", OpenMode::kAppend, &f, &err, 512));
  ASSERT_TRUE(Write(&f, "first", &err));
  ASSERT_TRUE(Open(t / "b", OpenMode::kAppend, &f, &err, 512));
  EXPECT_EQ("first", ReadFile(t / "a"));
  {
    File g;
    ASSERT_TRUE(Open(t / "c", OpenMode::kAppend, &g, &err, 512));
    ASSERT_TRUE(Write(&g, "scoped", &err));
  }
  EXPECT_EQ("scoped", ReadFile(t / "c"));
  ASSERT_TRUE(Close(&f, &err));
  CloseAll();
}

TEST(HostFileTest, ErrorNumbers) {
  TempDir t;
  WriteFile(t / "plain", "x");
  File f;
  int err;
  // A missing file and a missing directory give different errors. A plain file used as a directory
  // counts as a missing path, and opening a directory to read is an access error.
  struct {
    std::string path;
    OpenMode mode;
    int err;
  } cases[] = {
      {t / "missing.txt", OpenMode::kRead, kErrFileNotFound},
      {t / "nodir/missing.txt", OpenMode::kRead, kErrPathNotFound},
      {t / "nodir/new.txt", OpenMode::kAppend, kErrPathNotFound},
      {t / "plain/new.txt", OpenMode::kAppend, kErrPathNotFound},
      {t.path, OpenMode::kRead, kErrPathAccess},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Open(c.path, c.mode, &f, &err)) << c.path;
    EXPECT_EQ(c.err, err) << c.path;
  }
  // /dev/full accepts the write into the buffer, so the disk-full error only surfaces when Close
  // writes it out.
  ASSERT_TRUE(Open("/dev/full", OpenMode::kAppend, &f, &err, 512));
  EXPECT_TRUE(Write(&f, "abc", &err));  // still in the buffer
  EXPECT_FALSE(Close(&f, &err));
  EXPECT_EQ(kErrDiskFull, err);
  EXPECT_FALSE(DeleteFile(t / "missing", &err));
  EXPECT_EQ(kErrFileNotFound, err);
  EXPECT_FALSE(DeleteFile(t / "nodir/x", &err));
  EXPECT_EQ(kErrPathNotFound, err);
}

TEST(HostFileTest, RenameNeverReplaces) {
  TempDir t;
  WriteFile(t / "a", "a");
  WriteFile(t / "b", "b");
  int err;
  // B matches the existing b without regard to case, so the rename is refused with kErrFileExists
  // instead of replacing it; the source A resolves to a the same way.
  EXPECT_FALSE(RenameFile(t / "a", t / "B", &err));
  EXPECT_EQ(kErrFileExists, err);
  EXPECT_TRUE(RenameFile(t / "A", t / "c", &err));
  EXPECT_EQ("a", ReadFile(t / "c"));
  EXPECT_FALSE(Exists(t / "a"));
}

TEST(HostFileTest, NullDevice) {
  TempDir t;
  File f;
  int err;
  // Any case of nul, bare or after an existing directory, opens the null device: writes vanish and
  // reads return 0 bytes.
  ASSERT_TRUE(Open("nul", OpenMode::kAppend, &f, &err));
  EXPECT_TRUE(Write(&f, "gone", &err));
  EXPECT_TRUE(Close(&f, &err));
  ASSERT_TRUE(Open(t.path + "\\NUL", OpenMode::kRead, &f, &err));
  // got starts at 1 so that the check below proves Read set it.
  size_t got = 1;
  char buf[4];
  EXPECT_TRUE(Read(&f, buf, sizeof buf, &got, &err));
  EXPECT_EQ(0u, got);
  Close(&f, &err);
  // Under a missing directory nul is not the device but a missing path.
  EXPECT_FALSE(Open(t / "none/NUL", OpenMode::kRead, &f, &err));
  EXPECT_EQ(kErrPathNotFound, err);
  WriteFile(t / "a", "a");
  // Renaming or replacing onto the device is refused with an access error, leaving the source as
  // it was and creating no file named NUL.
  EXPECT_FALSE(RenameFile(t / "a", t / "nul", &err));
  EXPECT_EQ(kErrPathAccess, err);
  EXPECT_FALSE(ReplaceFile(t / "a", t / "Nul", &err));
  EXPECT_EQ(kErrPathAccess, err);
  EXPECT_EQ("a", ReadFile(t / "a"));
  EXPECT_FALSE(Exists(t / "NUL"));
  EXPECT_FALSE(Exists(t / "nul"));
}

TEST(HostFileTest, FaultHook) {
  TempDir t;
  WriteFile(t / "a", "abc");
  // A nonzero return from the hook becomes that operation's error number and 0 lets it proceed, so
  // Open succeeds and Read fails with 57.
  SetFaultHook(
      [](Op op, std::string_view) { return op == Op::kRead ? 57 : 0; });
  File f;
  int err;
  ASSERT_TRUE(Open(t / "a", OpenMode::kRead, &f, &err));
  char buf[3];
  size_t got;
  EXPECT_FALSE(Read(&f, buf, 3, &got, &err));
  EXPECT_EQ(57, err);
  // The hook is removed so later tests run without it.
  SetFaultHook(nullptr);
  Close(&f, &err);
}

TEST(DirSearchTest, Wildcards) {
  // Case is ignored, '?' takes exactly one byte, a trailing .* also takes names with no dot, and a
  // '*' in the name is an ordinary byte.
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"*.msg", "12.MSG", true},
      {"*.msg", "12.MSGX", false},
      {"*.UUT", "00fa0005.uut", true},
      {"00000007.*", "00000007.MO0", true},
      {"00000007.*", "00000007", true},
      {"00FA0005*.?lo", "00FA0005.flo", true},
      {"00FA0005*.?lo", "00FA0005.hlo", true},
      {"00FA0005*.?lo", "00FA0005.lo", false},
      {"NEWS?.NWS", "NEWS1.NWS", true},
      {"NEWS?.NWS", "NEWS.NWS", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*x", "*ax", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.match, WildcardMatch(c.pattern, c.name))
        << c.pattern << " " << c.name;
  }
}

TEST(DirSearchTest, FilesOnlyAndResultCodes) {
  TempDir t;
  WriteFile(t / "B.MSG", "1234");
  WriteFile(t / "a.msg", "");
  WriteFile(t / ".hidden.msg", "");
  MakeDirs(t / "20.MSG");
  // FindFirst fills s.current with the first match and FindNext moves it on. Directories and
  // dot-names are skipped and names come in byte order: B.MSG of 4 bytes, then a.msg.
  DirSearch s;
  ASSERT_EQ(kFound, FindFirst(t.path + "\\*.MSG", &s));
  EXPECT_EQ("B.MSG", s.current.name);
  EXPECT_EQ(4u, s.current.size);
  ASSERT_EQ(kFound, FindNext(&s));
  EXPECT_EQ("a.msg", s.current.name);
  EXPECT_EQ(kNoMoreFiles, FindNext(&s));
  // No match and a missing directory give distinct codes; an empty pattern gives -1.
  EXPECT_EQ(kNoMoreFiles, FindFirst(t / "*.txt", &s));
  EXPECT_EQ(kPathNotFound, FindFirst(t / "none/*.*", &s));
  EXPECT_EQ(-1, FindFirst("", &s));
  EXPECT_FALSE(FileMissing(t / "b.msg"));
  EXPECT_TRUE(FileMissing(t / "c.msg"));
  EXPECT_TRUE(FileMissing(""));
}

TEST(RunProgramTest, ExitCodesAndArguments) {
  TempDir t;
  // RunProgram returns the exit status, or a negative code when the program cannot start: -254
  // when it does not exist, -251 when it is not executable, -1 for an empty command line.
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
  // The command string is split on runs of spaces and tabs. Each extra argument is passed whole,
  // space included, after resolving to the case on disk (MY BATCH becomes my batch).
  EXPECT_EQ(7, RunProgram(script + "  -a \t -b", {t / "MY BATCH"}));
  EXPECT_EQ("[-a]\n[-b]\n[" + t / "my batch" + "]\n", ReadFile(t / "out"));
  WriteFile(t / "sig.sh", "#!/bin/sh\nkill -9 $$\n");
  chmod((t / "sig.sh").c_str(), 0755);
  // A program killed by a signal must not look like success.
  EXPECT_NE(0, RunProgram(t / "sig.sh"));
  // The program inherits none of the suite's open files.
  File open_file;
  int err;
  ASSERT_TRUE(Open(t / "held", OpenMode::kAppend, &open_file, &err));
  WriteFile(t / "fd.sh",
            "#!/bin/sh\nif [ -e /proc/$$/fd/$1 ]; then exit 9; fi\nexit 0\n");
  chmod((t / "fd.sh").c_str(), 0755);
  // fd.sh exits 9 when the number of held's descriptor is open in it, so 0 shows the descriptor
  // was not passed on.
  EXPECT_EQ(0, RunProgram(t / "fd.sh " + std::to_string(open_file.fd)));
  Close(&open_file, &err);
}

TEST(ConsoleTest, LinesSurviveAnAbnormalEnd) {
  TempDir t;
  std::string out = t / "out";
  // Pending console output is flushed before fork so the child does not write a copy of it.
  ConsoleFlush();
  pid_t pid = fork();
  if (pid == 0) {
    if (freopen(out.c_str(), "wb", stdout) == nullptr) _exit(1);
    ConsoleWrite("reported ");
    // ConsoleLine ends the line with CR LF and writes it out at once, so it survives SIGKILL; a
    // ConsoleWrite with no line after it is lost.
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

TEST(HostMiscTest, CommandTailAndClock) {
  char a0[] = "prog", a1[] = "-fC:\\X", a2[] = "-a";
  char* argv[] = {a0, a1, a2};
  // The command tail is argv[1] onward joined by single spaces.
  EXPECT_EQ("-fC:\\X -a", CommandTail(3, argv));
  int32_t c = Centiseconds();
  EXPECT_GE(c, 0);
  // The value stays within one day's hundredths of a second: 8640000 = 24 × 3600 × 100.
  EXPECT_LT(c, 8640000);
  uint64_t free_bytes = 0;
  // FreeSpace works for an empty path and for a mapped drive with or without a trailing backslash,
  // and fails for a missing path.
  EXPECT_TRUE(FreeSpace("", &free_bytes));
  EXPECT_GT(free_bytes, 0u);
  TempDir t;
  DriveC drive(t.path);
  EXPECT_TRUE(FreeSpace("C:", &free_bytes));
  EXPECT_TRUE(FreeSpace("c:\\", &free_bytes));
  EXPECT_FALSE(FreeSpace(t / "missing", &free_bytes));
}

}  // namespace
}  // namespace host
