// quellin killed at chosen moments (the crash shim of common/test_support.h)
// and run again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// A board tossing one batch of `articles` articles (every fourth one
// crossposted to both areas) into msg/a and msg/b; with `history`, each
// article has a Message-ID and the board a HISTORY file.
void MakeBoard(const TempDir& dir, int articles, bool history = false) {
  for (const char* d : {"in", "msg/a", "msg/b"}) MakeDirs(dir / d);
  std::vector<std::string> config = {"LOGFILE log", "ALIAS mysys",
                                     "INFILES in/*.*", "QUIET"};
  if (history) config.push_back("HISTORY history.db");
  for (const char* line :
       {"BEGIN_NEWSGROUPS", "comp.a msg/a", "comp.b msg/b", "end"}) {
    config.push_back(line);
  }
  WriteFile(dir / "Quellin.Cfg", DosLines(config));
  std::string batch;
  for (int i = 0; i < articles; ++i) {
    std::vector<std::string> body;
    for (int line = 0; line < 40; ++line) {
      body.push_back("article " + std::to_string(i) + " line " +
                     std::to_string(line));
    }
    std::vector<std::string> headers = {
        i % 4 == 0 ? "Newsgroups: comp.a,comp.b" : "Newsgroups: comp.a",
        "Subject: number " + std::to_string(i)};
    if (history) {
      headers.push_back("Message-ID: <" + std::to_string(i) + "@crash>");
    }
    batch += RnewsArticle(headers, body);
  }
  WriteFile(dir / "in/batch", batch);
  SetMTime(dir / "in/batch", 1700000000);
}

// The messages of both areas but the high-water marks, by content; every
// name, hidden ones (unfinished messages) included, goes to *names.
std::multiset<std::string> Messages(const TempDir& dir,
                                    std::vector<std::string>* names) {
  std::multiset<std::string> messages;
  names->clear();
  for (const char* area : {"msg/a", "msg/b"}) {
    for (const std::string& n : ListDir(dir / area, true)) {
      names->push_back(std::string(area) + "/" + n);
      if (n != "1.msg" && n[0] != '.') {
        messages.insert(ReadFile(dir / area + "/" + n));
      }
    }
  }
  return messages;
}

// Wherever a run is killed, no message is seen empty or cut, neither after
// the kill nor after the next run; the next run removes what the killed one
// left unfinished and tosses every article.
TEST(QuellinCrashTest, NoEmptyOrCutMessageAfterAKill) {
  TempDir whole;
  MakeBoard(whole, 12);
  RunResult done;
  const long calls = CountCrashPoints("quellin", {}, whole.path, "", {}, &done);
  ASSERT_EQ(0, done.status);
  std::vector<std::string> names;
  const std::multiset<std::string> tossed = Messages(whole, &names);
  ASSERT_EQ(15u, tossed.size());
  const std::set<std::string> complete(tossed.begin(), tossed.end());

  for (long at : CrashPointsToWalk(calls, 12)) {
    TempDir t;
    MakeBoard(t, 12);
    const RunResult killed =
        RunBuiltCrashing("quellin", {}, t.path, {"", at, at % 2 == 0});
    EXPECT_TRUE(killed.killed) << at;
    for (const std::string& m : Messages(t, &names)) {
      EXPECT_EQ(1u, complete.count(m))
          << "killed at " << at << ": " << m.size() << " bytes";
    }
    // Killed after its delete, the run leaves nothing to do (1).
    const RunResult again = RunBuilt("quellin", {}, t.path);
    EXPECT_TRUE(again.status == 0 || again.status == 1) << at;
    const std::multiset<std::string> after = Messages(t, &names);
    for (const std::string& m : complete) {
      EXPECT_LE(1u, after.count(m)) << "killed at " << at;
    }
    for (const std::string& m : after) {
      EXPECT_EQ(1u, complete.count(m)) << "killed at " << at;
    }
    for (const std::string& n : names) {
      EXPECT_EQ(std::string::npos, n.find("/.")) << "killed at " << at;
    }
    EXPECT_TRUE(ListDir(t / "in").empty()) << at;
  }
}

// The messages of both areas but the high-water marks, each as its area
// and its bytes.
std::multiset<std::string> AreaMessages(const TempDir& dir) {
  std::multiset<std::string> messages;
  for (const char* area : {"msg/a", "msg/b"}) {
    for (const std::string& n : ListDir(dir / area, true)) {
      if (n != "1.msg" && n[0] != '.') {
        messages.insert(std::string(area) + "\n" +
                        ReadFile(dir / area + "/" + n));
      }
    }
  }
  return messages;
}

// With HISTORY, a run killed anywhere and run again tosses every article
// once; only the article whose messages were complete but whose Message-ID
// had not reached the history at the kill may be there twice.
TEST(QuellinCrashTest, WithHistoryEveryArticleOnce) {
  TempDir whole;
  MakeBoard(whole, 12, true);
  RunResult done;
  const long calls = CountCrashPoints("quellin", {}, whole.path, "", {}, &done);
  ASSERT_EQ(0, done.status);
  const std::multiset<std::string> tossed = AreaMessages(whole);
  ASSERT_EQ(15u, tossed.size());
  const std::set<std::string> complete(tossed.begin(), tossed.end());
  ASSERT_EQ(15u, complete.size());

  for (long at : CrashPointsToWalk(calls, 16)) {
    TempDir t;
    MakeBoard(t, 12, true);
    const RunResult killed =
        RunBuiltCrashing("quellin", {}, t.path, {"", at, at % 2 == 0});
    EXPECT_TRUE(killed.killed) << at;
    const RunResult again = RunBuilt("quellin", {}, t.path);
    EXPECT_TRUE(again.status == 0 || again.status == 1) << at;
    std::vector<std::string> names;
    Messages(t, &names);
    const std::multiset<std::string> after = AreaMessages(t);
    std::set<std::string> twice;  // the Message-IDs of articles there twice
    for (const std::string& m : after) {
      EXPECT_EQ(1u, complete.count(m)) << "killed at " << at;
      if (after.count(m) > 1) {
        const size_t id = m.find("Message-ID: ");
        twice.insert(m.substr(id, m.find('\r', id) - id));
      }
    }
    for (const std::string& m : complete) {
      EXPECT_LE(1u, after.count(m)) << "killed at " << at;
      EXPECT_GE(2u, after.count(m)) << "killed at " << at;
    }
    EXPECT_GE(1u, twice.size()) << "killed at " << at;
    for (const std::string& n : names) {
      EXPECT_EQ(std::string::npos, n.find("/.")) << "killed at " << at;
    }
    EXPECT_TRUE(ListDir(t / "in").empty()) << at;
  }
}

}  // namespace
}  // namespace testing_support
