/*
 * Tests of the open-file layer. Each test makes a scratch directory with TempDir, opens files in
 * it with Open in one of the modes, works them through Read, Write, Sync, Truncate and the rest,
 * and checks the result on disk with ReadFile or stat. Failures are compared with the named error
 * numbers of the host layer. The tests that install a fault hook, so that one kind of operation
 * fails with 57, clear it again with nullptr before they end, so later tests run without it.
 */
#include "common/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::Exists;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(HostFileTest, ClosedWhenReopenedOrOutOfScope) {
  TempDir t;
  int err;
  File f;
  ASSERT_TRUE(Open(t / "a", OpenMode::kAppend, &f, &err, 512));
  ASSERT_TRUE(Write(&f, "first", &err));
  // Opening the same record again closes it first, which flushes the buffered "first" into "a";
  // without that close the read below would find the file empty.
  ASSERT_TRUE(Open(t / "b", OpenMode::kAppend, &f, &err, 512));
  EXPECT_EQ("first", ReadFile(t / "a"));
  {
    File g;
    ASSERT_TRUE(Open(t / "c", OpenMode::kAppend, &g, &err, 512));
    ASSERT_TRUE(Write(&g, "scoped", &err));
  }
  // g left its scope with "scoped" still in its 512-byte buffer; the destructor closed it and so
  // wrote the bytes out.
  EXPECT_EQ("scoped", ReadFile(t / "c"));
  ASSERT_TRUE(Close(&f, &err));
  CloseAll();
}

TEST(HostFileTest, IdentityOfOneFileUnderTwoSpellings) {
  TempDir t;
  testing_support::MakeDirs(t / "out");
  int err;
  File a, b, c, nul;
  FileIdentity ia, ib, ic, in;
  ASSERT_TRUE(Open(t / "out/d1.uut", OpenMode::kAppend, &a, &err));
  // A second spelling of d1.uut, with a "." step, a ".." detour and upper-case letters: both opens
  // reach one host file, so the identities must match.
  ASSERT_TRUE(Open(t / "./out/../out/D1.UUT", OpenMode::kAppend, &b, &err));
  ASSERT_TRUE(Open(t / "out/d2.uut", OpenMode::kAppend, &c, &err));
  // "NUL" opens the null device, which has no identity, so IdentityOf gives false for it.
  ASSERT_TRUE(Open(t / "NUL", OpenMode::kAppend, &nul, &err));
  ASSERT_TRUE(IdentityOf(a, &ia));
  ASSERT_TRUE(IdentityOf(b, &ib));
  ASSERT_TRUE(IdentityOf(c, &ic));
  EXPECT_TRUE(ia == ib);
  EXPECT_FALSE(ia == ic);
  EXPECT_FALSE(IdentityOf(nul, &in));
  ASSERT_TRUE(Close(&c, &err));
  // A closed record has no identity either.
  EXPECT_FALSE(IdentityOf(c, &ic));
}

TEST(HostFileTest, ErrorNumbers) {
  TempDir t;
  WriteFile(t / "plain", "x");
  File f;
  int err;
  // Each case pairs a path and mode with the error Open must give. A missing file in an existing
  // directory is file-not-found. A missing parent, or a parent that is a regular file ("plain"),
  // is path-not-found, even for a mode that creates. The directory itself is path-access in every
  // mode.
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
      {t.path, OpenMode::kWrite, kErrPathAccess},
      {t / "missing.txt", OpenMode::kReadWriteExisting, kErrFileNotFound},
      {t.path, OpenMode::kReadWriteExisting, kErrPathAccess},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Open(c.path, c.mode, &f, &err)) << c.path;
    EXPECT_EQ(c.err, err) << c.path;
  }
  // The failed kReadWriteExisting open must not have created missing.txt.
  EXPECT_FALSE(Exists(t / "missing.txt"));
  // The file written as "plain" is found under "PLAIN".
  ASSERT_TRUE(Open(t / "PLAIN", OpenMode::kReadWriteExisting, &f, &err));
  // Every write to /dev/full fails for lack of space. The 512-byte buffer holds "abc", so Write
  // succeeds, and the failure shows only when Close flushes, as kErrDiskFull.
  ASSERT_TRUE(Open("/dev/full", OpenMode::kAppend, &f, &err, 512));
  EXPECT_TRUE(Write(&f, "abc", &err));  // still in the buffer
  EXPECT_FALSE(Close(&f, &err));
  EXPECT_EQ(kErrDiskFull, err);
  EXPECT_FALSE(DeleteFile(t / "missing", &err));
  EXPECT_EQ(kErrFileNotFound, err);
  EXPECT_FALSE(DeleteFile(t / "nodir/x", &err));
  EXPECT_EQ(kErrPathNotFound, err);
}

// Files opened without being created are found whatever the case of their
// names, an exact name first, in directories named in either case.
TEST(HostFileTest, OpensExistingFilesInAnyCase) {
  TempDir t;
  MakeDirs(t / "Area");
  WriteFile(t / "Area/B.MSG", "B");
  WriteFile(t / "Area/d.msg", "d");
  // d.msg and D.MSG both exist: each exact spelling must open its own file, not the other one.
  WriteFile(t / "Area/D.MSG", "D");
  WriteFile(t / "Area/e.msg", "e");
  struct {
    std::string path;
    std::string content;  // "" when it cannot be opened
  } cases[] = {
      {t / "Area/b.msg", "B"}, {t / "Area/d.msg", "d"}, {t / "Area/D.MSG", "D"},
      {t / "Area/e.msg", "e"}, {t / "AREA/E.MSG", "e"}, {t / "area/e.msg", "e"},
      {t / "Area/f.msg", ""},  {t / "Area/B.MSG", "B"},
  };
  // Both modes that do not create must follow the same lookup. f lives inside the loop, so its
  // destructor closes each file.
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWriteExisting}) {
    for (const auto& c : cases) {
      File f;
      int err = 0;
      const bool opened = Open(c.path, mode, &f, &err);
      EXPECT_EQ(opened, !c.content.empty()) << c.path;
      if (!opened) {
        EXPECT_EQ(err, kErrFileNotFound) << c.path;
        continue;
      }
      // Each file holds a different letter, so one byte tells which file was opened.
      char ch = 0;
      EXPECT_TRUE(ReadExact(&f, &ch, 1, &err));
      EXPECT_EQ(std::string(1, ch), c.content) << c.path;
    }
  }
}

TEST(HostFileTest, TruncateCutsTheFileAndDropsItsBuffer) {
  TempDir dir;
  WriteFile(dir / "f", "keep this");
  File f;
  int err = 0;
  ASSERT_TRUE(Open(dir / "f", OpenMode::kAppend, &f, &err, 64));
  ASSERT_TRUE(Write(&f, std::string_view(" and more"), &err));
  // "keep this" is on disk and " and more" sits in the 64-byte buffer. Truncate to 4 drops the
  // buffer and leaves "keep". Appending "!" then gives "keep!".
  ASSERT_TRUE(Truncate(&f, 4, &err));
  ASSERT_TRUE(Write(&f, std::string_view("!"), &err));
  ASSERT_TRUE(Close(&f, &err));
  EXPECT_EQ(ReadFile(dir / "f"), "keep!");
}

TEST(HostFileTest, NullDevice) {
  TempDir t;
  File f;
  int err;
  // Lower-case "nul" with no directory still opens the null device.
  ASSERT_TRUE(Open("nul", OpenMode::kAppend, &f, &err));
  EXPECT_TRUE(Write(&f, "gone", &err));
  EXPECT_TRUE(Close(&f, &err));
  ASSERT_TRUE(Open(t.path + "\\NUL", OpenMode::kRead, &f, &err));
  // got starts at 1, so the check below proves that Read set it to 0.
  size_t got = 1;
  char buf[4];
  EXPECT_TRUE(Read(&f, buf, sizeof buf, &got, &err));
  EXPECT_EQ(0u, got);
  Close(&f, &err);
  // The null device in a missing directory fails like a regular file there would.
  EXPECT_FALSE(Open(t / "none/NUL", OpenMode::kRead, &f, &err));
  EXPECT_EQ(kErrPathNotFound, err);
  WriteFile(t / "a", "a");
  // Renaming or replacing onto the null device is refused with path-access. The source stays, and
  // no file named NUL appears.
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
  SetFaultHook(
      [](Op op, std::string_view) { return op == Op::kRead ? 57 : 0; });
  File f;
  int err;
  ASSERT_TRUE(Open(t / "a", OpenMode::kRead, &f, &err));
  char buf[3];
  size_t got;
  EXPECT_FALSE(Read(&f, buf, 3, &got, &err));
  EXPECT_EQ(57, err);
  // The hook is cleared before Close, so the close runs without it.
  SetFaultHook(nullptr);
  Close(&f, &err);
}

TEST(HostFileTest, ExclusiveCreate) {
  TempDir t;
  WriteFile(t / "b", "other");
  File f;
  int err = 0;
  // "B" matches the existing "b" in another case, so kCreateNew refuses with file-exists and
  // leaves its content alone.
  EXPECT_FALSE(Open(t / "B", OpenMode::kCreateNew, &f, &err));
  EXPECT_EQ(kErrFileExists, err);
  EXPECT_EQ("other", ReadFile(t / "b"));
  ASSERT_TRUE(Open(t / "c", OpenMode::kCreateNew, &f, &err));
  EXPECT_TRUE(Close(&f, &err));
  EXPECT_EQ("", ReadFile(t / "c"));
}

TEST(HostFileTest, SyncWritesOutAndReportsFailures) {
  TempDir t;
  File f;
  int err = 0;
  ASSERT_TRUE(Open(t / "new", OpenMode::kAppend, &f, &err, 4096));
  ASSERT_TRUE(Write(&f, "held in the buffer", &err));
  // The 4096-byte buffer keeps the text out of the file until Sync flushes it.
  EXPECT_EQ("", ReadFile(t / "new"));
  EXPECT_TRUE(Sync(&f, &err));
  EXPECT_EQ("held in the buffer", ReadFile(t / "new"));
  // kAppend creates, so Sync also had the directory entry written out, and it empties unsynced_dir
  // once that is done.
  EXPECT_TRUE(f.unsynced_dir.empty());
  SetFaultHook(
      [](Op op, std::string_view) { return op == Op::kSync ? 57 : 0; });
  EXPECT_FALSE(Sync(&f, &err));
  SetFaultHook(nullptr);
  EXPECT_EQ(57, err);
  Close(&f, &err);
  // Buffered bytes that cannot be written fail the sync.
  ASSERT_TRUE(Open("/dev/full", OpenMode::kAppend, &f, &err, 4096));
  ASSERT_TRUE(Write(&f, "x", &err));
  EXPECT_FALSE(Sync(&f, &err));
  EXPECT_EQ(kErrDiskFull, err);
  Close(&f, &err);
  // The null device and other special files have nothing to sync.
  for (const char* special : {"NUL", "/dev/null"}) {
    // The 16-byte buffer holds "x"; Sync must still succeed on the null device and on /dev/null.
    ASSERT_TRUE(Open(special, OpenMode::kAppend, &f, &err, 16)) << special;
    ASSERT_TRUE(Write(&f, "x", &err));
    EXPECT_TRUE(Sync(&f, &err)) << special << " " << err;
    Close(&f, &err);
  }
}

TEST(HostFileTest, TakeModeAndOwner) {
  TempDir t;
  WriteFile(t / "batch", "b");
  // 0600 differs from the usual default mode, so a copy that kept its own mode would fail the
  // check.
  ASSERT_EQ(0, chmod((t / "batch").c_str(), 0600));
  // Only root may give a file away; otherwise the own ids are kept.
  const bool root = geteuid() == 0;
  // As root, ids other than its own show that ownership was really copied; otherwise a chown to
  // its own ids is always allowed.
  const uid_t uid = root ? 1234 : geteuid();
  const gid_t gid = root ? 5678 : getegid();
  ASSERT_EQ(0, chown((t / "batch").c_str(), uid, gid));
  File from;
  File to;
  int err = 0;
  ASSERT_TRUE(Open(t / "batch", OpenMode::kRead, &from, &err));
  ASSERT_TRUE(Open(t / "copy", OpenMode::kTruncate, &to, &err));
  EXPECT_TRUE(TakeModeAndOwner(from, &to, &err));
  Close(&from, &err);
  Close(&to, &err);
  struct stat st;
  ASSERT_EQ(0, stat((t / "copy").c_str(), &st));
  // The 07777 mask compares only the permission, setuid, setgid and sticky bits, not the file
  // type.
  EXPECT_EQ(0600u, st.st_mode & 07777);
  EXPECT_EQ(uid, st.st_uid);
  EXPECT_EQ(gid, st.st_gid);
}

}  // namespace
}  // namespace host
