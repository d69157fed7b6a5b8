#include "exporter/article_output.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_support.h"

namespace ferrit {
namespace {

using testing_support::ListDir;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Fails the n-th write (counted from 1) to any file; 0 fails none.
int g_fail_write = 0;
int g_writes = 0;
int FailNthWrite(host::Op op, std::string_view) {
  if (op != host::Op::kWrite) return 0;
  return ++g_writes == g_fail_write ? host::kErrDiskFull : 0;
}

struct FaultScope {
  explicit FaultScope(int n) {
    g_fail_write = n;
    g_writes = 0;
    host::SetFaultHook(FailNthWrite);
  }
  ~FaultScope() { host::SetFaultHook(nullptr); }
};

const OutgoingArticle kArticle{"Path: bbs\nLines: 1\n\n", "Body\n",
                               "-- \nSig\n", "From: a@b (A)"};

TEST(ArticleOutputTest, BatchLineCountsEveryByte) {
  TempDir dir;
  ExporterSettings s;
  s.out_file = dir / "out.bat";
  ArticleOutput out;
  gw::Failure failure;
  ASSERT_TRUE(WriteArticle(s, kArticle, &out, &failure));
  ASSERT_TRUE(SyncOutput(&out, &failure));
  EXPECT_EQ(ReadFile(s.out_file),
            "#! rnews 33\nPath: bbs\nLines: 1\n\nBody\n-- \nSig\n");
}

TEST(ArticleOutputTest, FailedArticleIsCutFromTheBatch) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    ExporterSettings s;
    s.out_file = dir / "out.bat";
    WriteFile(s.out_file, "earlier\n");
    ArticleOutput out;
    gw::Failure failure;
    {
      FaultScope fault(n);
      EXPECT_FALSE(WriteArticle(s, kArticle, &out, &failure));
    }
    EXPECT_EQ(failure.exit_code, 3);
    EXPECT_EQ(failure.message,
              "(Err = 61) Error writing output file " + s.out_file);
    int err = 0;
    host::Close(&out.batch, &err);
    EXPECT_EQ(ReadFile(s.out_file), "earlier\n");
  }
}

TEST(ArticleOutputTest, Ka9qJobWhoseTextFailsIsDeleted) {
  // Writes: header, body, sequence file, signature, work file.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    ExporterSettings s;
    s.ka9q = true;
    s.ka9q_directory = dir.path + "/";
    s.ka9q_mail_host = "host";
    s.ka9q_news_address = "news@gate";
    WriteFile(dir / "SEQUENCE.SEQ", "7\r\n");
    ArticleOutput out;
    gw::Failure failure;
    {
      FaultScope fault(n);
      EXPECT_FALSE(WriteArticle(s, kArticle, &out, &failure));
    }
    EXPECT_EQ(failure.exit_code, 3);
    const std::vector<std::string> files = ListDir(dir.path);
    EXPECT_EQ(files, std::vector<std::string>{"SEQUENCE.SEQ"});
    const std::string what =
        n == 3   ? "Can't write to file " + s.ka9q_directory + "SEQUENCE.SEQ"
        : n == 5 ? "Error writing output file " + s.ka9q_directory + "8.WRK"
                 : "Error writing output file " + s.ka9q_directory + "8.TXT";
    EXPECT_EQ(failure.message, "(Err = 61) " + what);
  }
}

TEST(ArticleOutputTest, Ka9qJob) {
  TempDir dir;
  ExporterSettings s;
  s.ka9q = true;
  s.ka9q_directory = dir.path + "/";
  s.ka9q_mail_host = "host";
  s.ka9q_news_address = "news@gate";
  ArticleOutput out;
  gw::Failure failure;
  ASSERT_TRUE(WriteArticle(s, kArticle, &out, &failure));
  EXPECT_EQ(ReadFile(dir / "1.TXT"),
            "Path: bbs\r\nLines: 1\r\n\r\nBody\r\n-- \r\nSig\r\n");
  EXPECT_EQ(ReadFile(dir / "1.WRK"), "host\r\na@b\r\nnews@gate\r\n");
  EXPECT_EQ(ReadFile(dir / "SEQUENCE.SEQ"), "1\r\n");
}

// What is written is on the disk before the message is marked sent: the
// batch by SyncOutput, a KA9Q job's text before its work file.
TEST(ArticleOutputTest, OutputIsSynced) {
  TempDir dir;
  ExporterSettings s;
  s.out_file = dir / "out.bat";
  ArticleOutput out;
  gw::Failure failure;
  {
    testing_support::RecordHostOps record;
    EXPECT_TRUE(WriteArticle(s, kArticle, &out, &failure));
    EXPECT_TRUE(record.ops().empty());
    EXPECT_TRUE(SyncOutput(&out, &failure));
    EXPECT_EQ(record.ops(), std::vector<std::string>{"sync " + s.out_file});
  }
  s.ka9q = true;
  s.ka9q_directory = dir.path + "/";
  testing_support::RecordHostOps record;
  EXPECT_TRUE(WriteArticle(s, kArticle, &out, &failure));
  EXPECT_EQ(record.ops(),
            (std::vector<std::string>{"sync " + (dir / "1.TXT"),
                                      "sync " + (dir / "1.WRK")}));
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
