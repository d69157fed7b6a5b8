#include "processor/body_run.h"

#include <gtest/gtest.h>

#include <string>

#include "common/news_batch.h"
#include "common/test_support.h"

namespace pallamar {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Everything the reader hands out, in order: each event's kind and bytes,
// with body runs split back into their lines so both ways compare equal.
std::string Transcript(const std::string& path, int block, bool runs) {
  gw::ArticleReader r;
  r.input.min_block = 0;
  gw::ResetHeaderStore(&r.headers, 40);
  std::string err;
  EXPECT_TRUE(gw::OpenArticleReader(&r, path, "f", block, &err)) << err;
  std::string out;
  gw::BatchEvent e;
  std::string_view run;
  for (;;) {
    if (runs && NextBodyRun(&r, &run)) {
      for (size_t p = 0; p < run.size();) {
        const size_t lf = run.find('\n', p);
        out += "B[" + std::string(run.substr(p, lf + 1 - p)) + "]";
        p = lf + 1;
      }
      continue;
    }
    if (!gw::NextEvent(&r, &e, &err)) return out + "fail " + err;
    switch (e.kind) {
      case gw::BatchEventKind::kStartOfArticle:
        out += "S" + std::to_string(e.length);
        break;
      case gw::BatchEventKind::kEndOfHeaders:
        out += "H" + std::to_string(r.headers.count) + "/" +
               std::to_string(e.remaining);
        break;
      case gw::BatchEventKind::kBodyLine:
        out += "B[" + std::string(e.line_lf) + "]";
        break;
      case gw::BatchEventKind::kEndOfBatch:
        return out + "E" + std::to_string(e.owed);
    }
  }
}

TEST(BodyRunTest, SameAsLineByLine) {
  const std::string article = "Path: a\nNewsgroups: x\n\nline one\n\nthree\n";
  const std::string cases[] = {
      "#! rnews " + std::to_string(article.size()) + "\n" + article +
          "#! rnews " + std::to_string(article.size()) + "\n" + article,
      // Announced too short: the last line is cut.
      "#! rnews " + std::to_string(article.size() - 3) + "\n" + article +
          "#! rnews 30\nPath: b\n\nbody\n",
      // The batch ends inside a body, without a final line feed.
      "#! rnews 500\nPath: c\n\nfirst\nsecond line\nno line feed",
      // CR LF lines counted with their carriage returns.
      "#! rnews 24\r\nPath: d\r\n\r\nbody\r\nmore\r\n",
      // Long body lines and junk between articles.
      "junk\n#! rnews 230\nP: e\n\n" + std::string(100, 'x') + "\n" +
          std::string(120, 'y') + "\n\n\n#! rnews 8\nP: f\n\nz\n",
  };
  TempDir dir;
  for (const std::string& batch : cases) {
    WriteFile(dir / "b", batch);
    const std::string expected = Transcript(dir / "b", 4096, false);
    for (int block : {2, 3, 5, 7, 11, 16, 29, 64, 4096}) {
      EXPECT_EQ(expected, Transcript(dir / "b", block, true))
          << "block " << block << " batch " << batch;
    }
  }
}

}  // namespace
}  // namespace pallamar
