/*
 * Tests of the whole-file operations: renames that never replace, free space compared with
 * statvfs, file stamps, file ages and syncing file systems, each in a scratch TempDir.
 * SecondWriter is a fault hook that injects no fault. Instead it writes the target file at the
 * moment MoveFile consults the hook, between its lookups and the rename, so the test checks that
 * the rename still refuses to replace that file.
 */
#include "common/host_fs.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::DriveC;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(HostFileTest, RenameNeverReplaces) {
  TempDir t;
  WriteFile(t / "a", "a");
  WriteFile(t / "b", "b");
  int err;
  // "B" names the existing "b" in another case, so the rename is refused.
  EXPECT_FALSE(RenameFile(t / "a", t / "B", &err));
  EXPECT_EQ(kErrFileExists, err);
  EXPECT_TRUE(RenameFile(t / "A", t / "c", &err));
  EXPECT_EQ("a", ReadFile(t / "c"));
  EXPECT_FALSE(Exists(t / "a"));
}

TEST(HostFsTest, FreeSpaceOfTheDirectorysOwnFileSystem) {
  TempDir t;
  struct statvfs vfs;
  ASSERT_EQ(0, statvfs(t.path.c_str(), &vfs));
  // The same formula as FreeSpace uses, applied to the scratch directory itself.
  const uint64_t expected = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  DriveC drive(t.path);
  // Both spellings of drive C must give the free space of the scratch directory's file system.
  for (const char* dir : {"C:", "c:\\"}) {
    uint64_t free_bytes = 0;
    ASSERT_TRUE(FreeSpace(dir, &free_bytes)) << dir;
    // Other programs may write meanwhile: within a megabyte.
    EXPECT_NEAR(double(expected), double(free_bytes), 1048576.0) << dir;
  }
  uint64_t free_bytes = 0;
  EXPECT_TRUE(FreeSpace("", &free_bytes));
  EXPECT_GT(free_bytes, 0u);
  EXPECT_FALSE(FreeSpace(t / "missing", &free_bytes));
}

// Another program creates the target name just before the rename: the
// rename fails and the other file is left alone.
std::string g_second_writer;
int SecondWriter(Op op, std::string_view) {
  // Returns 0, so no fault is injected; writing the target is the only effect.
  if (op == Op::kRename) WriteFile(g_second_writer, "other");
  return 0;
}

TEST(HostFsTest, RenameNeverReplacesAFileOfASecondWriter) {
  TempDir t;
  WriteFile(t / "a", "a");
  g_second_writer = t / "b";
  SetFaultHook(SecondWriter);
  int err = 0;
  const bool renamed = RenameFile(t / "a", t / "b", &err);
  SetFaultHook(nullptr);
  EXPECT_FALSE(renamed);
  EXPECT_EQ(kErrFileExists, err);
  EXPECT_EQ("other", ReadFile(t / "b"));
  EXPECT_EQ("a", ReadFile(t / "a"));
}

TEST(HostFsTest, StampsTellStatesApart) {
  TempDir t;
  WriteFile(t / "f", "abc");
  testing_support::SetMTime(t / "f", 1700000000);
  FileStamp a;
  FileStamp b;
  // "F" finds "f", and the size of "abc" is 3.
  ASSERT_TRUE(StampFile(t / "F", &a));
  EXPECT_EQ(3, a.size);
  EXPECT_EQ(1700000000LL * 1000000000, a.mtime_ns);
  ASSERT_TRUE(StampFile(t / "f", &b));
  EXPECT_EQ(a, b);
  WriteFile(t / "f", "abcd");
  // Same modification time but 4 bytes instead of 3, so the stamps must differ on size alone.
  testing_support::SetMTime(t / "f", 1700000000);
  ASSERT_TRUE(StampFile(t / "f", &b));
  EXPECT_NE(a, b);
  EXPECT_FALSE(StampFile(t / "none", &b));
  EXPECT_GT(WallClockNs(), a.mtime_ns);
}

TEST(HostFsTest, FileAge) {
  TempDir t;
  WriteFile(t / "A.BSY", "x");
  // 100 seconds in the past; the upper bound of 200 leaves room for a slow run.
  testing_support::SetMTime(t / "A.BSY", time(nullptr) - 100);
  int64_t age = -1;
  ASSERT_TRUE(FileAgeSeconds(t / "a.bsy", &age));
  EXPECT_GE(age, 100);
  EXPECT_LT(age, 200);
  EXPECT_FALSE(FileAgeSeconds(t / "missing", &age));
}

TEST(HostFsTest, SyncFileSystemsReportsWhatCannotBeSynced) {
  TempDir t;
  WriteFile(t / "file", "x");
  int err = -1;
  // Three spellings of directories on one file system must all succeed.
  EXPECT_TRUE(SyncFileSystems({t.path, t.path + "/", ""}, &err));
  EXPECT_EQ(0, err);
  // A directory below a regular file cannot exist.
  EXPECT_FALSE(SyncFileSystems({t.path, t / "file/dir"}, &err));
  EXPECT_NE(0, err);
  SetFaultHook(
      [](Op op, std::string_view) { return op == Op::kSync ? 57 : 0; });
  EXPECT_FALSE(SyncFileSystems({t.path}, &err));
  EXPECT_EQ(57, err);
  SetFaultHook(nullptr);
}

}  // namespace
}  // namespace host
