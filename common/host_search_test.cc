#include "common/host_search.h"

#include <gtest/gtest.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::MakeDirs;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(DirSearchTest, FilesOnlyAndResultCodes) {
  TempDir t;
  WriteFile(t / "B.MSG", "1234");
  WriteFile(t / "a.msg", "");
  WriteFile(t / ".hidden.msg", "");
  MakeDirs(t / "20.MSG");
  DirSearch s;
  ASSERT_EQ(kFound, FindFirst(t.path + "\\*.MSG", &s));
  EXPECT_EQ("B.MSG", s.current.name);
  EXPECT_EQ(4u, s.current.size);
  ASSERT_EQ(kFound, FindNext(&s));
  EXPECT_EQ("a.msg", s.current.name);
  EXPECT_EQ(kNoMoreFiles, FindNext(&s));
  EXPECT_EQ(kNoMoreFiles, FindFirst(t / "*.txt", &s));
  EXPECT_EQ(kPathNotFound, FindFirst(t / "none/*.*", &s));
  EXPECT_EQ(-1, FindFirst("", &s));
  EXPECT_FALSE(FileMissing(t / "b.msg"));
  EXPECT_TRUE(FileMissing(t / "c.msg"));
  EXPECT_TRUE(FileMissing(""));
}

}  // namespace
}  // namespace host
