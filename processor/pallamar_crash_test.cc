// pallamar killed at chosen moments (the crash shim of common/test_support.h),
// some followed by a power cut, and run again to the end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace testing_support {
namespace {

constexpr int kFiles = 3;
constexpr int kArticlesPerFile = 100;
const char* const kBatches[] = {"out/00EA0011.UUT", "out/00EA0012.UUT"};

// Two downlinks taking every group; three inbound files of 100 articles,
// each with a body long enough to fill a few write buffers.
void MakeBoard(const TempDir& dir) {
  MakeDirs(dir / "in");
  MakeDirs(dir / "out");
  WriteFile(dir / "Pallamar.Cfg",
            DosLines({"LOGFILE log", "ADDRESS 1:234/5", "ALIAS mysite",
                      "INFILES in/*.*", "OUTBOUND out", "QUIET",
                      "BEGIN_NEWSNODES", ">alpha 234/17", ">beta 234/18", "end",
                      "BEGIN_NEWSGROUPS", "comp.x", "end"}));
  const std::vector<std::string> body(60, std::string(70, 'b'));
  for (int f = 0; f < kFiles; ++f) {
    std::string batch;
    for (int a = 0; a < kArticlesPerFile; ++a) {
      const std::string id = std::to_string(f) + "." + std::to_string(a);
      batch += RnewsArticle(
          {"Path: up", "Newsgroups: comp.x", "Message-ID: <" + id + "@up>"},
          body);
    }
    const std::string name = dir / ("in/n" + std::to_string(f));
    WriteFile(name, batch);
    SetMTime(name, 1700000000 + f);
  }
}

// The Message-IDs of a batch that must parse strictly: "#! rnews n" LF and
// exactly n bytes, to the end, without a NUL.
std::map<std::string, int> StrictIds(const std::string& batch) {
  std::map<std::string, int> ids;
  size_t at = 0;
  while (at < batch.size()) {
    EXPECT_EQ(batch.compare(at, 9, "#! rnews "), 0) << "at " << at;
    const size_t lf = batch.find('\n', at);
    if (lf == std::string::npos || batch.compare(at, 9, "#! rnews ") != 0) {
      break;
    }
    const size_t n = std::stoul(batch.substr(at + 9, lf - at - 9));
    const std::string article = batch.substr(lf + 1, n);
    EXPECT_EQ(article.size(), n);
    const size_t id = article.find("Message-ID: <");
    ++ids[article.substr(id, article.find('>', id) - id)];
    at = lf + 1 + n;
  }
  EXPECT_EQ(batch.find('\0'), std::string::npos);
  return ids;
}

TEST(PallamarCrashTest, EveryBatchParsesAfterAKillAndARerun) {
  TempDir counted;
  MakeBoard(counted);
  const long total = CountCrashPoints("pallamar", {}, counted.path, "");
  ASSERT_GT(total, 10);
  for (long at : CrashPointsToWalk(total, 40)) {
    SCOPED_TRACE("killed at call " + std::to_string(at));
    TempDir dir;
    MakeBoard(dir);
    const RunResult killed =
        RunBuiltCrashing("pallamar", {}, dir.path, {"", at, at % 3 == 1});
    ASSERT_TRUE(killed.killed);
    const bool inbound_left = !ListDir(dir / "in").empty();
    if (at % 2 == 0 && inbound_left) {
      // A power cut: the last block of each batch never reached the disk
      // (what was synced before an inbound file was deleted stays).
      for (const char* batch : kBatches) {
        if (Exists(dir / batch)) {
          WriteFile(dir / batch, ReadFile(dir / batch) + std::string(4096, 0));
        }
      }
    }
    const RunResult rerun = RunBuilt("pallamar", {}, dir.path);
    EXPECT_EQ(rerun.status, inbound_left ? 0 : 1) << rerun.out;
    EXPECT_EQ(ListDir(dir / "in"), std::vector<std::string>{});
    for (const char* batch : kBatches) {
      const std::map<std::string, int> ids = StrictIds(ReadFile(dir / batch));
      // Every article is there; one whose inbound file was not yet deleted
      // may come twice.
      EXPECT_EQ(ids.size(), size_t(kFiles * kArticlesPerFile)) << batch;
      for (const auto& [id, times] : ids) EXPECT_LE(times, 2) << id;
    }
  }
}

}  // namespace
}  // namespace testing_support
