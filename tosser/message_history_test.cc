/*
 * Tests the history through its public calls: lookups and expiry across runs on successive days,
 * commits that outlast a killed process, and files that are refused without being changed. Each
 * case opens a fresh file in a temporary directory and keeps IDs for 14 days.
 */
#include "tosser/message_history.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/test_support.h"

namespace quellin {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Opens the history at `path` on `day`, keeping IDs for 14 days.
bool Open(const std::string& path, int64_t day, MessageHistory* h,
          int* err = nullptr, std::string* detail = nullptr) {
  // Scratch error and detail values for callers that do not check them.
  int e = 0;
  std::string d;
  return OpenHistory(path, 14, day, h, err != nullptr ? err : &e,
                     detail != nullptr ? detail : &d);
}

bool Has(MessageHistory* h, std::string_view id) {
  bool found = false;
  int err = 0;
  EXPECT_TRUE(InHistory(h, id, &found, &err));
  return found;
}

void Add(MessageHistory* h, std::string_view id) {
  int err = 0;
  EXPECT_TRUE(AddToHistory(h, id, &err));
}

TEST(MessageHistoryTest, IdsStayAcrossRunsForTheDaysKept) {
  TempDir t;
  const std::string path = t / "history";
  MessageHistory h;
  ASSERT_TRUE(Open(path, 1000, &h));
  // A seven-byte ID with an embedded NUL: it must be stored and found whole.
  const std::string odd("<a\0b@c>", 7);
  EXPECT_FALSE(Has(&h, "<1@x>"));
  Add(&h, "<1@x>");
  Add(&h, odd);
  EXPECT_TRUE(Has(&h, "<1@x>"));
  EXPECT_TRUE(Has(&h, odd));
  // Lookups are exact: a different letter case, or a prefix that stops at the NUL, is not found.
  EXPECT_FALSE(Has(&h, "<1@X>"));
  EXPECT_FALSE(Has(&h, std::string("<a", 2)));
  CloseHistory(&h);

  // Day by day: an ID counts for 14 days after the day it was tossed.
  struct Step {
    int64_t day;
    const char* add;
    std::vector<std::string> tossed;
    std::vector<std::string> not_tossed;
  } steps[] = {
      {1014, "<2@x>", {"<1@x>", "<2@x>"}, {}},
      {1015, "<3@x>", {"<2@x>", "<3@x>"}, {"<1@x>"}},
      {1028, nullptr, {"<2@x>", "<3@x>"}, {"<1@x>"}},
      {1029, nullptr, {"<3@x>"}, {"<1@x>", "<2@x>"}},
      {1100, "<1@x>", {"<1@x>"}, {"<2@x>", "<3@x>"}},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(Open(path, s.day, &h)) << s.day;
    if (s.add != nullptr) Add(&h, s.add);
    for (const std::string& id : s.tossed) EXPECT_TRUE(Has(&h, id)) << s.day;
    for (const std::string& id : s.not_tossed) {
      EXPECT_FALSE(Has(&h, id)) << s.day << " " << id;
    }
    CloseHistory(&h);
  }
}

// An ID committed reaches the file even when the process is killed before
// it syncs or closes the history.
TEST(MessageHistoryTest, CommittedIdsSurviveAKill) {
  TempDir t;
  const std::string path = t / "history";
  // The child commits 100 IDs and leaves with _exit, with no sync and no close, so only the
  // commits already in the write-ahead log can reach the parent's open.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MessageHistory h;
    if (!Open(path, 50, &h)) _exit(1);
    int err = 0;
    for (int i = 0; i < 100; ++i) {
      if (!AddToHistory(&h, "<" + std::to_string(i) + "@k>", &err)) _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // A child exit code of 1 or 2 shows which of its steps failed.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  MessageHistory h;
  ASSERT_TRUE(Open(path, 50, &h));
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(Has(&h, "<" + std::to_string(i) + "@k>")) << i;
  }
  int err = 0;
  EXPECT_TRUE(SyncHistory(&h, &err));
  CloseHistory(&h);
}

// What is not a history, or is one in use, is refused and left as it is.
TEST(MessageHistoryTest, FilesThatAreNoHistoryAreRefused) {
  TempDir t;
  WriteFile(t / "text", "BEGIN_NEWSGROUPS\r\nend\r\n");
  // A plain file used as a directory, so nothing can be created beneath it. This case expects its
  // own error number, unlike the others.
  WriteFile(t / "file", "a file, not a directory");
  {
    // A database of another program.
    MessageHistory h;
    ASSERT_TRUE(Open(t / "other", 1, &h));
    CloseHistory(&h);
    std::string bytes = ReadFile(t / "other");
    // Its application id (offset 68) is not ours.
    bytes[68] = 'X';
    WriteFile(t / "other", bytes);
  }
  MessageHistory busy;
  // Held open for the whole loop, so its exclusive lock makes the "busy" case fail.
  ASSERT_TRUE(Open(t / "busy", 1, &busy));
  struct Case {
    std::string path;
    int err;
  } cases[] = {
      {t / "text", 75},
      {t / "other", 75},
      {t / "file/history", 76},
      {t / "busy", 75},
  };
  for (const Case& c : cases) {
    // Each file's bytes before and after the failed open must be equal: a refused file is never
    // changed.
    const std::string before =
        testing_support::Exists(c.path) ? ReadFile(c.path) : "";
    MessageHistory h;
    int err = 0;
    std::string detail;
    EXPECT_FALSE(Open(c.path, 1, &h, &err, &detail)) << c.path;
    EXPECT_EQ(c.err, err) << c.path << ": " << detail;
    EXPECT_FALSE(detail.empty()) << c.path;
    EXPECT_EQ(before, testing_support::Exists(c.path) ? ReadFile(c.path) : "")
        << c.path;
  }
  CloseHistory(&busy);
}

TEST(MessageHistoryTest, DayNumbers) {
  EXPECT_EQ(0, DayOf(0));
  EXPECT_EQ(0, DayOf(86399));
  EXPECT_EQ(1, DayOf(86400));
  EXPECT_EQ(-1, DayOf(-1));
  EXPECT_EQ(20435, DayOf(1765627200));  // 2025-12-13 12:00 UTC
}

}  // namespace
}  // namespace quellin
