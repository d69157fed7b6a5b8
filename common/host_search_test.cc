/*
 * Checks SearchFiles and FileMissing on a temporary directory. A search returns only regular files
 * and links to them, in byte order. It skips names that begin with a dot, directories and links to
 * directories. It replaces the contents of the result vector rather than appending to them.
 */
#include "common/host_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::MakeDirs;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(DirSearchTest, FilesOnlyAndHowTheSearchEnds) {
  TempDir t;
  WriteFile(t / "B.MSG", "1234");
  WriteFile(t / "a.msg", "");
  WriteFile(t / ".hidden.msg", "");
  MakeDirs(t / "20.MSG");
  ASSERT_EQ(symlink("a.msg", (t / "L.msg").c_str()), 0);
  ASSERT_EQ(symlink("20.MSG", (t / "M.msg").c_str()), 0);
  std::vector<FoundFile> found;
  int code = 0;
  for (SearchDetail detail :
       {SearchDetail::kNamesAndTimes, SearchDetail::kNames}) {
    ASSERT_EQ(SearchEnd::kSearched,
              SearchFiles(t.path + "\\*.MSG", &found, &code, detail));
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ("B.MSG", found[0].name);
    EXPECT_EQ("L.msg", found[1].name);
    EXPECT_EQ("a.msg", found[2].name);
    // Modification times are filled in only when kNamesAndTimes is asked for.
    EXPECT_EQ(found[0].mtime_ns != 0, detail == SearchDetail::kNamesAndTimes);
  }
  EXPECT_EQ(SearchEnd::kSearched, SearchFiles(t / "*.txt", &found, &code));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(SearchEnd::kNoDirectory,
            SearchFiles(t / "none/*.*", &found, &code));
  // An empty pattern fails outright and reports -1 through the code argument; FileMissing ignores
  // case, so b.msg is found as B.MSG.
  EXPECT_EQ(SearchEnd::kFailed, SearchFiles("", &found, &code));
  EXPECT_EQ(-1, code);
  EXPECT_FALSE(FileMissing(t / "b.msg"));
  EXPECT_TRUE(FileMissing(t / "c.msg"));
  EXPECT_TRUE(FileMissing(""));
}

}  // namespace
}  // namespace host
