// End to end: quellin tosses a news batch into an area, a board user
// replies to the tossed article there, and ferrit exports the reply.  The
// exported batch, read back with the library's article reader, threads the
// reply to the tossed article.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gateway_log.h"
#include "common/news_batch.h"
#include "common/stored_message.h"
#include "common/test_support.h"
#include "common/text.h"

namespace testing_support {
namespace {

TEST(FerritQuellinTest, ReplyToATossedArticleIsThreadedToIt) {
  TempDir dir;
  MakeDirs(dir / "in");
  MakeDirs(dir / "area");
  // Both configurations map comp.os.msdos to the same area directory, which is how ferrit sees the
  // message quellin tossed there.
  WriteFile(dir / "Quellin.Cfg",
            "ADDRESS 2:250/17\r\nALIAS mysite\r\nINFILES in/*.*\r\n"
            "BEGIN_NEWSGROUPS\r\ncomp.os.msdos area\r\nend\r\n");
  WriteFile(dir / "Ferrit.Cfg",
            "ALIAS mysite\r\nOUTFILE out.bat\r\n"
            "BEGIN_NEWSGROUPS\r\ncomp.os.msdos area\r\nend\r\n");
  const std::string article = LfLines(
      {"Path: far!poster", "From: poster@far.example (Far Poster)",
       "Newsgroups: comp.os.msdos", "Subject: Disk trouble",
       "Message-ID: <disk.1@far.example>", "References: <older.1@far.example>",
       "Date: Fri, 5 Mar 93 14:02:33 GMT", "", "My disk makes a noise."});
  // The count after "#! rnews" is the article's exact byte length, so the batch frames exactly
  // this one article.
  WriteFile(dir / "in/news.nws",
            "#! rnews " + std::to_string(article.size()) + "\n" + article);
  ASSERT_EQ(RunBuilt("quellin", {}, dir.path, {"TZ="}).status, 0);
  // The first tossed article is message 2 (1 holds the high-water mark).
  const std::string tossed = ReadFile(dir / "area/2.msg");
  // More than the stored header's 190 bytes means text follows it, so DecodeFrom below has a whole
  // header to read.
  ASSERT_GT(tossed.size(), 190u) << tossed;
  gw::StoredMessageHeader parent;
  ASSERT_TRUE(parent.DecodeFrom(tossed));

  gw::StoredMessageHeader reply;
  gw::SetField(&reply.from_name, "Board User");
  gw::SetField(&reply.to_name, "Far Poster");
  gw::SetField(&reply.subject, "Re: " + gw::FieldText(parent.subject));
  gw::SetField(&reply.date_time, "06 Mar 93  09:00:00");
  // reply_to points at message 2, the tossed article; ferrit follows this link to take the
  // parent's Message-ID, References, date and sender.
  reply.reply_to = 2;
  std::string bytes;
  reply.EncodeTo(&bytes);
  // The "%R" line is where the export puts the "In article ... dated" banner that the last check
  // looks for.
  bytes += "%R\rListen to it again.\r";
  WriteFile(dir / "area/3.msg", bytes);
  ASSERT_EQ(RunBuilt("ferrit", {}, dir.path, {"TZ="}).status, 0);

  gw::ArticleReader reader;
  std::string err;
  ASSERT_TRUE(
      gw::OpenArticleReader(&reader, dir / "out.bat", "out.bat", 4096, &err))
      << err;
  gw::BatchEvent event;
  std::vector<std::string> headers;
  int articles = 0;
  // Articles are counted at their start events, and header lines are copied each time a header
  // block ends, so they belong to the last article read.
  while (gw::NextEvent(&reader, &event, &err) &&
         event.kind != gw::BatchEventKind::kEndOfBatch) {
    if (event.kind == gw::BatchEventKind::kStartOfArticle) ++articles;
    if (event.kind == gw::BatchEventKind::kEndOfHeaders) {
      headers.assign(reader.headers.lines.begin(),
                     reader.headers.lines.begin() + reader.headers.count);
    }
  }
  EXPECT_EQ(articles, 1);
  std::string references;
  std::string subject;
  for (const std::string& h : headers) {
    if (h.rfind("References: ", 0) == 0) references = h;
    if (h.rfind("Subject: ", 0) == 0) subject = h;
  }
  EXPECT_EQ(subject, "Subject: Re: Disk trouble");
  const std::string id = "<disk.1@far.example>";
  ASSERT_GE(references.size(), id.size()) << references;
  EXPECT_EQ(references.substr(references.size() - id.size()), id);
  EXPECT_EQ(references,
            "References: <older.1@far.example> <disk.1@far.example>");
  // The reply's banner names the tossed article.
  const std::string batch = ReadFile(dir / "out.bat");
  EXPECT_NE(batch.find("\nIn article <disk.1@far.example> dated "),
            std::string::npos)
      << batch;
}

}  // namespace
}  // namespace testing_support
