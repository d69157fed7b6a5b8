/*
 * Checks the article output helpers against one fixed article: the batch line's byte count, KA9Q
 * job numbering and job contents, and the sender taken from From lines.
 */
#include "exporter/article_output.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_support.h"

namespace ferrit {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

const OutgoingArticle kArticle{"Path: bbs\nLines: 1\n\n", "Body\n",
                               "-- \nSig\n", "From: a@b (A)"};

TEST(ArticleOutputTest, BatchLineCountsEveryByte) {
  ExporterSettings s;
  // 33 is the header block's 20 bytes, the body's 5 and the signature's 8.
  EXPECT_EQ(BatchLine(s, kArticle), "#! rnews 33\n");
  s.rnews_lines = false;
  EXPECT_EQ(BatchLine(s, kArticle), "");
}

TEST(ArticleOutputTest, Ka9qJobsNumberOnPastTextFilesInUse) {
  TempDir dir;
  ExporterSettings s;
  s.ka9q = true;
  s.ka9q_directory = dir.path + "/";
  s.ka9q_mail_host = "host";
  s.ka9q_news_address = "news@gate";
  // With 41 in the sequence file, 42 is passed over because its text file is not empty, while the
  // empty 43.TXT counts as free and is taken.
  WriteFile(dir / "SEQUENCE.SEQ", "41\r\n");
  WriteFile(dir / "42.TXT", "in use");
  WriteFile(dir / "43.TXT", "");
  Ka9qQueue queue;
  const Ka9qJob job = PlanKa9qJob(s, kArticle, &queue);
  EXPECT_EQ(job.text_path, s.ka9q_directory + "43.TXT");
  EXPECT_EQ(job.work_path, s.ka9q_directory + "43.WRK");
  EXPECT_EQ(job.text, "Path: bbs\r\nLines: 1\r\n\r\nBody\r\n-- \r\nSig\r\n");
  EXPECT_EQ(job.work, "host\r\na@b\r\nnews@gate\r\n");
  // The sequence file is not read again, since the queue already holds 43, so the next job counts
  // on to 44.
  EXPECT_EQ(PlanKa9qJob(s, kArticle, &queue).text_path,
            s.ka9q_directory + "44.TXT");
  EXPECT_EQ(queue.sequence, 44);
}

TEST(ArticleOutputTest, WorkFileSender) {
  const struct {
    const char* from_line;
    const char* sender;
  } cases[] = {
      {"From: john.smith@bbs (John Smith)", "john.smith@bbs"},
      {"From: Sysop <sysop@bbs>", "Sysop <sysop@bbs>"},
      {"From: a@b   (x (y))", "a@b"},
      {"From: (Nobody)", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkFileSender(c.from_line), c.sender) << c.from_line;
  }
}

}  // namespace
}  // namespace ferrit
