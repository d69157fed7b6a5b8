#include "common/file_list.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::MakeDirs;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FileListTest, OldestFirst) {
  TempDir t;
  const long long day = 86400, base = 1700000000;
  struct {
    const char* name;
    long long mtime;
  } files[] = {
      {"a.nws", base + 10 * 3600},
      {"b.nws", base + 9 * 3600},
      {"c.nws", base + 9 * 3600 + 1800},
      {"d.nws", base - day + 23 * 3600},
  };
  for (const auto& f : files) {
    WriteFile(t / f.name, "x");
    SetMTime(t / f.name, f.mtime);
  }
  WriteFile(t / ".hidden.nws", "x");
  MakeDirs(t / "sub.nws");
  std::vector<std::string> names;
  EXPECT_EQ(274, ListFilesByDate(t.path + "\\*.NWS", 100, &names));
  EXPECT_EQ((std::vector<std::string>{"d.nws", "b.nws", "c.nws", "a.nws"}),
            names);
  // Room for two: the two oldest, the rest wait for a later run.
  EXPECT_EQ(274, ListFilesByDate(t / "*.nws", 2, &names));
  EXPECT_EQ((std::vector<std::string>{"d.nws", "b.nws"}), names);
}

TEST(FileListTest, ResultCodes) {
  TempDir t;
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(18, ListFilesByDate(t / "*.*", 100, &names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(3, ListFilesByDate(t / "missing/*.*", 100, &names));
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace gw
