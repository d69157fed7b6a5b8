/*
 * Exercises ListFiles on scratch directories: ordering by write time and by name, and the capacity
 * cut. It also covers names dropped for holding a separator or by a caller's filter, how each way
 * a search ends maps to a ListResult, and the text UnexpectedCodeMessage builds from a code.
 */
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
  // The stamps put d one hour before base, then b at base + 9 h, c half an hour later and a at
  // base + 10 h. Oldest first is therefore d, b, c, a, while by name it is a, b, c, d.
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
  // Both the hidden file and the directory match the pattern, yet neither may appear in any
  // listing below.
  WriteFile(t / ".hidden.nws", "x");
  MakeDirs(t / "sub.nws");
  // An upper-case pattern after a backslash still finds the lower-case names, because matching
  // ignores ASCII case and the backslash is read as a separator.
  FileList list = ListFiles(t.path + "\\*.NWS", ListOrder::kOldestFirst, 100);
  EXPECT_EQ(ListResult::kListed, list.result);
  EXPECT_EQ((std::vector<std::string>{"d.nws", "b.nws", "c.nws", "a.nws"}),
            list.names);
  // Room for two: the two oldest, the rest wait for a later run.
  list = ListFiles(t / "*.nws", ListOrder::kOldestFirst, 2);
  EXPECT_EQ(ListResult::kListed, list.result);
  EXPECT_EQ((std::vector<std::string>{"d.nws", "b.nws"}), list.names);
  list = ListFiles(t / "*.nws", ListOrder::kByName);
  EXPECT_EQ((std::vector<std::string>{"a.nws", "b.nws", "c.nws", "d.nws"}),
            list.names);
}

// Filter for NamesPassedOver; no listed name there is empty, so name[0] is in range.
bool NotB(std::string_view name) { return name[0] != 'b'; }

// A name holding a separator would name a file elsewhere once joined to the
// directory; a caller's filter passes over more.
TEST(FileListTest, NamesPassedOver) {
  TempDir t;
  MakeDirs(t / "q");
  // On Linux these backslashes are ordinary name bytes, so each call makes one file whose name
  // holds a separator.
  for (const char* name : {"a.nws", "b.nws", "odd\\name.nws", "q\\..\\x.nws"}) {
    WriteFile(t / name, "x");
  }
  FileList list = ListFiles(t / "*.nws", ListOrder::kByName);
  EXPECT_EQ((std::vector<std::string>{"a.nws", "b.nws"}), list.names);
  list = ListFiles(t / "*.nws", ListOrder::kOldestFirst, 100, NotB);
  EXPECT_EQ((std::vector<std::string>{"a.nws"}), list.names);
  list = ListFiles(t / "c*.nws", ListOrder::kByName);
  EXPECT_EQ(ListResult::kNothingFound, list.result);
  // Only "odd\name.nws" matches here and it is dropped, so the search reports kNothingFound with
  // no names.
  list = ListFiles(t / "o*.nws", ListOrder::kByName);
  EXPECT_EQ(ListResult::kNothingFound, list.result);
  EXPECT_TRUE(list.names.empty());
}

TEST(FileListTest, Results) {
  TempDir t;
  EXPECT_EQ(ListResult::kNothingFound,
            ListFiles(t / "*.*", ListOrder::kByName).result);
  EXPECT_EQ(ListResult::kNoDirectory,
            ListFiles(t / "missing/*.*", ListOrder::kByName).result);
  // An empty pattern fails the search outright, and the code it carries prints as FFFFFFFF, that
  // is -1.
  FileList list = ListFiles("", ListOrder::kOldestFirst);
  EXPECT_EQ(ListResult::kUnexpected, list.result);
  EXPECT_EQ("Unexpected error code FFFFFFFFH",
            UnexpectedCodeMessage(list.code));
  EXPECT_EQ("Unexpected error code 5H", UnexpectedCodeMessage(5));
  EXPECT_EQ("Unexpected error code 112H", UnexpectedCodeMessage(274));
}

}  // namespace
}  // namespace gw
