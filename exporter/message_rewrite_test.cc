#include "exporter/message_rewrite.h"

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

TEST(FoldReferencesTest, Cases) {
  const std::string id40 = "<" + std::string(37, 'x') + "@y>";  // 40 bytes
  const std::string short_refs = "References: <a@b> <c@d>";
  const std::string seventy_eight = "References: " + std::string(66, 'z');
  const std::string refs = "References: " + id40 + " " + id40 + " " + id40 +
                           " " + id40 + " " + id40;  // 216 bytes
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {short_refs, short_refs + "\r"},
      {seventy_eight, seventy_eight + "\r"},
      {"References: " + std::string(100, 'z'),
       "References:\r " + std::string(100, 'z') + "\r"},
      {refs, "References: " + id40 + "\r " + id40 + "\r " + id40 + "\r " +
                 id40 + "\r " + id40 + "\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldReferences(c.in), c.out) << c.in;
  }
}

RewriteInput Input() {
  RewriteInput in;
  in.newsgroups = "comp.a";
  in.subject = "Hello";
  in.path_line = "Path: bbs";
  in.message_id_line = "Message-ID: <1@bbs>";
  in.from_line = "From: a@bbs (A)";
  in.date_line = "Date: Fri, 5 Mar 93 14:22:05 GMT";
  in.line_count = 2;
  return in;
}

const std::string kBlock =
    "Newsgroups: comp.a\rMessage-ID: <1@bbs>\rFrom: a@bbs (A)\r"
    "Date: Fri, 5 Mar 93 14:22:05 GMT\r";

void NoMarker(std::string*) {}

TEST(RewriteTextTest, HeaderBlockPlacement) {
  ExporterSettings s;
  const struct {
    std::string raw;
    std::string text;
  } cases[] = {
      {"Hi\n\x8dthere  \r\r\r", kBlock + "Lines: 2\r\rHi\r\rthere\r"},
      {std::string("\x01"
                   "A\r\x01"
                   "B\nHi\0junk",
                   13),
       "\x01"
       "A\r\x01"
       "B\r" +
           kBlock + "Lines: 2\r\rHi\r"},
      {"\x01"
       "A\r\rHi",
       "\x01"
       "A\r" +
           kBlock + "Lines: 2\r\rHi\r"},
      {"\x01Only", "\x01Only\r" + kBlock + "Lines: 2\r\r"},
      {"", kBlock + "Lines: 2\r\r"},
  };
  for (const auto& c : cases) {
    const RewrittenText r = RewriteText(c.raw, s, Input(), NoMarker);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.tail, "");
  }
}

TEST(RewriteTextTest, OptionalLines) {
  ExporterSettings s;
  s.keep_path = true;
  s.sender_line = "Sender: Pallamar@bbs (Pallamar Ferrit)";
  s.organization_cr = "Organization: Home\r";
  RewriteInput in = Input();
  const std::string subject(72, 's');
  in.subject = subject;
  in.sender_on = true;
  in.references = "References: <a@b>";
  in.signature = "--\rSig\r";
  const RewrittenText r = RewriteText("Hi\r", s, in, NoMarker);
  EXPECT_EQ(r.text, "Path: bbs\rNewsgroups: comp.a\rSubject: " + subject +
                        "\rMessage-ID: <1@bbs>\rFrom: a@bbs (A)\r"
                        "Date: Fri, 5 Mar 93 14:22:05 GMT\rReferences: <a@b>\r"
                        "Sender: Pallamar@bbs (Pallamar Ferrit)\r"
                        "Organization: Home\rLines: 2\r\rHi\r--\rSig\r");
  const std::string short_subject(71, 's');
  in.subject = short_subject;
  EXPECT_EQ(RewriteText("Hi\r", s, in, NoMarker).text.find("Subject:"),
            std::string::npos);
  s.keep_subject = true;
  EXPECT_NE(RewriteText("Hi\r", s, in, NoMarker).text.find("Subject:"),
            std::string::npos);
}

TEST(RewriteTextTest, TailOfGatedMessage) {
  ExporterSettings s;
  RewriteInput in = Input();
  in.gated = true;
  const RewrittenText r =
      RewriteText("Hi\r\r--- Ed\r\r * Origin: X (1:2/3)\r\rSEEN-BY: 2/3\r\r", s,
                  in, NoMarker);
  EXPECT_EQ(r.text, kBlock + "Lines: 2\r\rHi\r");
  EXPECT_EQ(r.tail, "--- Ed\r * Origin: X (1:2/3)\rSEEN-BY: 2/3\r");
  in.gated = false;
  EXPECT_EQ(RewriteText("Hi\r---\rX\r", s, in, NoMarker).tail, "");
  s.strip_tear = true;
  EXPECT_EQ(RewriteText("Hi\r---\rX\r", s, in, NoMarker).tail, "---\rX\r");
}

int FailRename(host::Op op, std::string_view) {
  return op == host::Op::kRename ? host::kErrDiskFull : 0;
}
int FailWrite(host::Op op, std::string_view) {
  return op == host::Op::kWrite ? host::kErrDiskFull : 0;
}

TEST(ReplaceMessageTest, FailureLeavesTheMessageAsItWas) {
  for (host::FaultHook hook : {FailRename, FailWrite}) {
    TempDir dir;
    const std::string original = std::string(190, 'h') + "old text\r";
    WriteFile(dir / "2.msg", original);
    host::File f;
    int err = 0;
    ASSERT_TRUE(
        host::Open(dir / "2.msg", host::OpenMode::kReadWrite, &f, &err));
    ExportMessage m;
    m.file = &f;
    m.directory = dir.path + "/";
    m.path = m.directory + "2.msg";
    m.number = 2;
    gw::Failure failure;
    host::SetFaultHook(hook);
    std::vector<PendingRewrite> pending(1);
    EXPECT_FALSE(WriteRewrite(&m, gw::StoredMessageHeader(), {"new text\r", ""},
                              "a", &pending[0], &failure) &&
                 PutRewrites(&pending, nullptr, &failure));
    host::SetFaultHook(nullptr);
    EXPECT_EQ(failure.exit_code, 3);
    EXPECT_EQ(failure.message,
              "(Err = 61) Error writing output file " + m.path);
    EXPECT_EQ(ReadFile(dir / "2.msg"), original);
    EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{"2.msg"});
  }
}

TEST(ReplaceMessageTest, ShorterContentLeavesNoOldBytes) {
  TempDir dir;
  WriteFile(dir / "2.MSG", std::string(190, 'h') + std::string(500, 'o'));
  host::File f;
  int err = 0;
  ASSERT_TRUE(host::Open(dir / "2.msg", host::OpenMode::kReadWrite, &f, &err));
  ExportMessage m;
  m.file = &f;
  m.directory = dir.path + "/";
  m.path = m.directory + "2.msg";
  m.number = 2;
  gw::Failure failure;
  std::vector<PendingRewrite> pending(1);
  ASSERT_TRUE(WriteRewrite(&m, gw::StoredMessageHeader(), {"new\r", "t\r"}, "a",
                           &pending[0], &failure));
  EXPECT_EQ(ReadFile(dir / "2.MSG").size(), 690u);  // not yet in place
  ASSERT_TRUE(PutRewrites(&pending, nullptr, &failure));
  EXPECT_TRUE(pending.empty());
  std::string expected;
  gw::StoredMessageHeader().EncodeTo(&expected);
  EXPECT_EQ(ReadFile(dir / "2.MSG"), expected + "new\rt\r");
  EXPECT_EQ(ListDir(dir.path), std::vector<std::string>{"2.MSG"});
}

// Messages are marked only once their articles and their new content are
// on the disk; when that fails, they stay as they were.

TEST(MarkExportedTest, ArticlesAndRewritesSyncedBeforeTheMessagesAreMarked) {
  for (int sync_error : {0, 57}) {
    SCOPED_TRACE(sync_error);
    TempDir dir;
    ExporterSettings s;
    s.out_file = dir / "out.bat";
    ArticleOutput out;
    gw::Failure failure;
    ASSERT_TRUE(
        WriteArticle(s, {"Path: x\n\n", "b\n", "", ""}, &out, &failure));
    std::vector<PendingRewrite> pending;
    for (int n : {2, 3}) {
      const std::string name = std::to_string(n) + ".msg";
      WriteFile(dir / name, std::string(190, 'h') + "old\r");
      host::File f;
      int err = 0;
      ASSERT_TRUE(host::Open(dir / name, host::OpenMode::kReadWrite, &f, &err));
      ExportMessage m;
      m.file = &f;
      m.directory = dir.path + "/";
      m.path = m.directory + name;
      m.number = n;
      pending.emplace_back();
      ASSERT_TRUE(WriteRewrite(&m, gw::StoredMessageHeader(), {"new\r", ""},
                               "a", &pending.back(), &failure));
    }
    std::vector<std::string> ops;
    bool ok;
    {
      testing_support::RecordHostOps record(sync_error);
      ok = MarkExported(&out, &pending, nullptr, &failure);
      ops = record.ops();
    }
    int err = 0;
    host::Close(&out.batch, &err);
    EXPECT_TRUE(pending.empty());
    if (sync_error == 0) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(ops,
                (std::vector<std::string>{
                    "sync " + s.out_file, "sync " + dir.path + "/",
                    "rename " + (dir / "2.$$$"), "rename " + (dir / "3.$$$")}));
      EXPECT_EQ(ReadFile(dir / "3.msg").substr(190), "new\r");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(failure.exit_code, 3);
      EXPECT_EQ(failure.message,
                "(Err = 57) Error writing output file " + s.out_file);
      EXPECT_EQ(ListDir(dir.path),
                (std::vector<std::string>{"2.msg", "3.msg", "out.bat"}));
      EXPECT_EQ(ReadFile(dir / "2.msg").substr(190), "old\r");
    }
  }
}

// A message is copied into the areas of its other newsgroups only once it
// is marked, so a failure that leaves it unmarked makes no copy that the
// next run would make again.
TEST(MarkExportedTest, CopiesFollowTheMark) {
  for (bool rename_fails : {false, true}) {
    SCOPED_TRACE(rename_fails);
    TempDir dir;
    MakeDirs(dir / "a");
    MakeDirs(dir / "b");
    WriteFile(dir / "a/2.msg", std::string(190, 'h') + "old\r");
    WriteFile(dir / "b/1.msg", std::string(190, 'h'));
    std::vector<AreaEntry> areas = {{"comp.a", dir.path + "/a/", 0},
                                    {"comp.b", dir.path + "/b/", 0}};
    gw::GatewayLog log;
    int last_file_count = 0;
    const CopyContext copies{&areas, &log, &last_file_count};
    host::File f;
    int err = 0;
    ASSERT_TRUE(
        host::Open(dir / "a/2.msg", host::OpenMode::kReadWrite, &f, &err));
    ExportMessage m;
    m.file = &f;
    m.directory = dir.path + "/a/";
    m.path = m.directory + "2.msg";
    m.number = 2;
    m.newsgroup = "comp.a";
    std::vector<PendingRewrite> pending(1);
    gw::Failure failure;
    ASSERT_TRUE(WriteRewrite(&m, gw::StoredMessageHeader(), {"new\r", "t\r"},
                             "comp.a,comp.b", &pending[0], &failure));
    if (rename_fails) host::SetFaultHook(FailRename);
    EXPECT_EQ(PutRewrites(&pending, &copies, &failure), !rename_fails);
    host::SetFaultHook(nullptr);
    const std::vector<std::string> in_b =
        rename_fails ? std::vector<std::string>{"1.msg"}
                     : std::vector<std::string>{"1.msg", "2.msg"};
    EXPECT_EQ(ListDir(dir / "b"), in_b);
    if (!rename_fails) {
      EXPECT_EQ(ReadFile(dir / "b/2.msg").substr(190), "new\r");
    }
  }
}

}  // namespace
}  // namespace ferrit
