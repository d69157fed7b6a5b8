// ferrit killed at chosen moments (the crash shim of common/test_support.h),
// some followed by a power cut, and run again to the end: every message
// goes out exactly once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// Messages of about 16 KB: the 140 of the walk fill more than one group.
constexpr int kPerArea = 70;

std::string MessageBytes(const std::string& subject, const std::string& text,
                         int16_t attribute = 0) {
  gw::StoredMessageHeader h;
  gw::SetField(&h.from_name, "John Smith");
  gw::SetField(&h.to_name, "Fred");
  gw::SetField(&h.subject, subject);
  gw::SetField(&h.date_time, "05 Mar 93  14:22:05");
  h.attribute = attribute;
  std::string bytes;
  h.EncodeTo(&bytes);
  return bytes + text;
}

// Two areas, comp.a in msg/a and comp.b in msg/b, of `per_area` new
// messages each from 3.msg on; every tenth message of comp.a replies to the
// tossed article 2.msg there, posted to both groups, so it is copied into
// msg/b.  Exported to out.bat (or with `ka9q` to the queue in spool/).
void MakeBoard(const TempDir& dir, int per_area, bool ka9q = false,
               int lines = 255) {
  MakeDirs(dir / "msg/a");
  MakeDirs(dir / "msg/b");
  MakeDirs(dir / "spool");
  std::vector<std::string> cfg = {"LOGFILE log", "ALIAS bbs",
                                  "MAXLENGTH 16384"};
  if (ka9q) {
    cfg.insert(cfg.end(),
               {"KA9Q spool", "KA9QMAILOUT host", "KA9QNEWSOUT news@gate"});
  } else {
    cfg.push_back("OUTFILE out.bat");
  }
  cfg.insert(cfg.end(),
             {"BEGIN_NEWSGROUPS", "comp.a msg/a", "comp.b msg/b", "END"});
  WriteFile(dir / "Ferrit.Cfg", DosLines(cfg));
  // The parent of the crossposted replies: an article tossed into comp.a.
  WriteFile(dir / "msg/a/2.msg",
            MessageBytes("Parent",
                         "Newsgroups: comp.a,comp.b\rMessage-ID: <p@up>\r"
                         "From: x@up\rDate: Fri, 5 Mar 93 14:22:05 GMT\r"
                         "Subject: Parent\r\rtext\r",
                         gw::kAttrSent));
  for (const char* area : {"a", "b"}) {
    for (int n = 3; n < 3 + per_area; ++n) {
      const std::string tag = std::string(area) + std::to_string(n);
      std::string text = "Body of " + tag + "\r";
      for (int i = 0; i < lines; ++i) text += std::string(60, 'x') + "\r";
      std::string bytes = MessageBytes("Note " + tag, text);
      if (area[0] == 'a' && n % 10 == 0) {
        bytes = MessageBytes("Re: Parent", text);
        bytes[184] = 2;  // replies to 2.msg
      }
      WriteFile(
          dir / ("msg/" + std::string(area) + "/" + std::to_string(n) + ".msg"),
          bytes);
    }
  }
}

// The articles of a batch that must parse strictly: "#! rnews n" LF and
// exactly n bytes, to the end, without a NUL.
std::vector<std::string> StrictArticles(const std::string& batch) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < batch.size()) {
    if (batch.compare(at, 9, "#! rnews ") != 0) {
      ADD_FAILURE() << "no batch line at " << at;
      break;
    }
    const size_t lf = batch.find('\n', at);
    const size_t n = std::stoul(batch.substr(at + 9, lf - at - 9));
    EXPECT_LE(lf + 1 + n, batch.size());
    out.push_back(batch.substr(lf + 1, n));
    at = lf + 1 + n;
  }
  EXPECT_EQ(batch.find('\0'), std::string::npos);
  return out;
}

std::string Field(const std::string& text, const std::string& name, char end) {
  const size_t at = text.find(name);
  if (at == std::string::npos) return "";
  const size_t from = at + name.size();
  return text.substr(from, text.find(end, from) - from);
}

// Everything the proof asks of a board after the last run: each new
// message in the batch exactly once with a Message-ID of its own, every
// message marked sent and rewritten whole with its article's Message-ID,
// the crossposted replies copied once into msg/b, the marks at the top.
void CheckBoard(const TempDir& dir, int per_area,
                const std::vector<std::string>& articles) {
  std::map<std::string, std::string> id_of;  // subject tag -> Message-ID
  std::set<std::string> ids;
  for (const std::string& a : articles) {
    const std::string tag = Field(a, "\nBody of ", '\n');
    const std::string id = Field(a, "Message-ID: ", '\n');
    EXPECT_TRUE(id_of.emplace(tag, id).second) << tag << " twice";
    EXPECT_TRUE(ids.insert(id).second) << id << " on two messages";
  }
  EXPECT_EQ(id_of.size(), size_t(2 * per_area));
  int copies = 0;
  std::map<std::string, int> marks;
  for (const char* area : {"a", "b"}) {
    const std::string dir_name = dir / ("msg/" + std::string(area));
    for (const std::string& name : ListDir(dir_name)) {
      const std::string bytes = ReadFile(dir_name + "/" + name);
      ASSERT_GE(bytes.size(), 190u) << name;
      const int n = std::stoi(name);
      if (n == 1) {
        marks[area] = uint8_t(bytes[184]) | (uint8_t(bytes[185]) << 8);
        continue;
      }
      if (area[0] == 'a' && n == 2) continue;
      EXPECT_NE(bytes[186] & gw::kAttrSent, 0) << area << name;
      const std::string tag = Field(bytes, "\rBody of ", '\r');
      if (n >= 3 + per_area) {
        ++copies;  // a copy of a reply from comp.a
        EXPECT_EQ(tag.substr(0, 1), "a") << name;
      } else {
        EXPECT_EQ(tag, area + std::to_string(n));
      }
      EXPECT_EQ(Field(bytes, "Message-ID: ", '\r'), id_of[tag]) << tag;
    }
  }
  EXPECT_EQ(copies, per_area / 10);
  EXPECT_EQ(marks["a"], 2 + per_area);
  EXPECT_EQ(marks["b"], 2 + per_area + copies);
  EXPECT_FALSE(Exists(dir / "FERRIT.JNL"));
}

TEST(FerritCrashTest, EveryMessageGoesOutOnceWhereverTheRunIsKilled) {
  TempDir counted;
  MakeBoard(counted, kPerArea);
  const long total = CountCrashPoints("ferrit", {}, counted.path, "");
  ASSERT_GT(total, 20);
  CheckBoard(counted, kPerArea, StrictArticles(ReadFile(counted / "out.bat")));
  for (long at : CrashPointsToWalk(total, 16)) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    TempDir dir;
    MakeBoard(dir, kPerArea);
    const RunResult killed =
        RunBuiltCrashing("ferrit", {}, dir.path, {"", at, at % 3 == 1});
    ASSERT_TRUE(killed.killed);
    if (at % 2 == 0 && Exists(dir / "FERRIT.JNL") && Exists(dir / "out.bat")) {
      // A power cut: the batch's last block, not yet synced, reads as NUL
      // bytes.
      std::string batch = ReadFile(dir / "out.bat");
      const size_t cut = std::min<size_t>(batch.size(), 4096);
      batch.replace(batch.size() - cut, cut, cut, '\0');
      WriteFile(dir / "out.bat", batch);
    }
    if (at % 5 == 0) {
      // Killed again while it finishes the first run's work.
      RunBuiltCrashing("ferrit", {}, dir.path, {"", 7, false});
    }
    const RunResult rerun = RunBuilt("ferrit", {}, dir.path, {"TZ="});
    EXPECT_EQ(rerun.status, 0) << rerun.out;
    CheckBoard(dir, kPerArea, StrictArticles(ReadFile(dir / "out.bat")));
  }
}

TEST(FerritCrashTest, Ka9qJobsGoOutOnceWhereverTheRunIsKilled) {
  constexpr int kPer = 20;
  TempDir counted;
  MakeBoard(counted, kPer, true, 5);
  const long total = CountCrashPoints("ferrit", {}, counted.path, "");
  for (long at : CrashPointsToWalk(total, 8)) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    TempDir dir;
    MakeBoard(dir, kPer, true, 5);
    ASSERT_TRUE(
        RunBuiltCrashing("ferrit", {}, dir.path, {"", at, true}).killed);
    EXPECT_EQ(RunBuilt("ferrit", {}, dir.path).status, 0);
    std::vector<std::string> articles;
    for (const std::string& name : ListDir(dir / "spool")) {
      if (name.size() < 5 || name.substr(name.size() - 4) != ".TXT") continue;
      const std::string stem = name.substr(0, name.size() - 4);
      EXPECT_TRUE(Exists(dir / ("spool/" + stem + ".WRK"))) << name;
      std::string text = ReadFile(dir / ("spool/" + name));
      std::string lf;
      for (char ch : text) {
        if (ch != '\r') lf += ch;
      }
      articles.push_back(lf);
    }
    CheckBoard(dir, kPer, articles);
  }
}

// Two runs a second apart, each exporting more than the clock's ticks: no
// Message-ID is used twice.
TEST(FerritCrashTest, RunsASecondApartUseEveryMessageIdOnce) {
  TempDir dir;
  MakeBoard(dir, 100, false, 1);
  ASSERT_EQ(RunBuilt("ferrit", {}, dir.path).status, 0);
  for (int n = 103; n < 110; ++n) {
    WriteFile(dir / ("msg/b/" + std::to_string(n + 20) + ".msg"),
              MessageBytes("Late", "Late " + std::to_string(n) + "\r"));
  }
  sleep(1);
  ASSERT_EQ(RunBuilt("ferrit", {}, dir.path).status, 0);
  std::set<std::string> ids;
  const std::vector<std::string> articles =
      StrictArticles(ReadFile(dir / "out.bat"));
  for (const std::string& a : articles) {
    EXPECT_TRUE(ids.insert(Field(a, "Message-ID: ", '\n')).second);
  }
  EXPECT_EQ(articles.size(), 207u);
}

TEST(CrashShimTest, CountsTheCallsOfARunAndKillsAtTheChosenOne) {
  TempDir counted;
  MakeBoard(counted, 2);
  RunResult whole;
  const long writes =
      CountCrashPoints("ferrit", {}, counted.path, "write", {"TZ="}, &whole);
  EXPECT_EQ(whole.status, 0);
  EXPECT_FALSE(whole.killed);
  EXPECT_GT(writes, 6);

  TempDir killed;
  MakeBoard(killed, 2);
  const RunResult r =
      RunBuiltCrashing("ferrit", {}, killed.path, {"write", writes, false});
  EXPECT_TRUE(r.killed);
  EXPECT_EQ(r.status, -1);

  TempDir spared;
  MakeBoard(spared, 2);
  const RunResult s =
      RunBuiltCrashing("ferrit", {}, spared.path, {"write", writes + 1, false});
  EXPECT_FALSE(s.killed);
  EXPECT_EQ(s.status, 0);
}

}  // namespace
}  // namespace testing_support
