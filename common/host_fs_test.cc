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
  const uint64_t expected = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  DriveC drive(t.path);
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

}  // namespace
}  // namespace host
