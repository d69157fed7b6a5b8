// Black-box runs of the built ferrit with a board character set: articles
// go out as UTF-8 MIME text, the rewritten messages stay in the board's
// set; and the round trip through quellin, read back by Python's email
// package.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

const std::string kArea = "area";

// A board with one area (comp.a) holding 1.MSG and the messages given.
struct Board {
  TempDir dir;
  explicit Board(const std::vector<std::string>& extra) {
    MakeDirs(dir / kArea);
    MakeDirs(dir / "in");
    std::vector<std::string> lines = {"ALIAS bbs", "OUTFILE out.bat",
                                      "NOSENDER"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (const char* l : {"BEGIN_NEWSGROUPS", "comp.a area", "end"}) {
      lines.push_back(l);
    }
    WriteFile(dir / "Ferrit.Cfg", DosLines(lines));
  }
  void Message(int n, const std::string& from, const std::string& subject,
               const std::string& text, int reply_to = 0) {
    gw::StoredMessageHeader h;
    gw::SetField(&h.from_name, from);
    gw::SetField(&h.to_name, "All");
    gw::SetField(&h.subject, subject);
    gw::SetField(&h.date_time, "06 Mar 93  09:00:00");
    h.reply_to = int16_t(reply_to);
    std::string bytes;
    h.EncodeTo(&bytes);
    WriteFile(dir / (kArea + "/" + std::to_string(n) + ".msg"), bytes + text);
  }
  RunResult Export() { return RunBuilt("ferrit", {}, dir.path, {"TZ="}); }
  std::string File(const std::string& name) { return ReadFile(dir / name); }
};

// A batch of one article whose batch line counts it exactly, with that
// line and the Message-ID's varying part masked.
std::string Masked(std::string batch) {
  const size_t lf = batch.find('\n');
  EXPECT_EQ("#! rnews " + std::to_string(batch.size() - lf - 1),
            batch.substr(0, lf));
  batch.replace(0, lf, "#! rnews N");
  const size_t at = batch.find("Message-ID: <");
  if (at != std::string::npos) {
    batch.replace(at + 13, batch.find('@', at) - at - 13, "ID");
  }
  return batch;
}

std::string Batch(const std::vector<std::string>& lines) {
  return "#! rnews N\n" + LfLines(lines);
}

TEST(FerritCharsetTest, Cp437MessageGoesOutAsUtf8Mime) {
  Board b({"CHARSET CP437", "ORGANIZATION Caf\x82 Board"});
  b.Message(2, "J\x94rg M\x81ller",
            "Gr\x81\xE1"
            "e",
            "Gr\x81\xE1"
            "e, das Buch kostet \x9C"
            "5.\r\xE1\xE1 ok\r");
  ASSERT_EQ(0, b.Export().status);
  EXPECT_EQ(
      Batch({"Path: bbs", "Newsgroups: comp.a",
             "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", "Message-ID: <ID@bbs>",
             "From: jorg.muller@bbs (=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=)",
             "Date: Sat, 6 Mar 93 09:00:00 GMT",
             "Organization: =?UTF-8?Q?Caf=C3=A9?= Board", "MIME-Version: 1.0",
             "Content-Type: text/plain; charset=UTF-8",
             "Content-Transfer-Encoding: 8bit", "Lines: 2", "",
             "Gr\xC3\xBC\xC3\x9F"
             "e, das Buch kostet \xC2\xA3"
             "5.",
             "\xC3\x9F\xC3\x9F ok"}),
      Masked(b.File("out.bat")));
  // The message itself stays in the board's set, its header lines decoded.
  const std::string rewritten = b.File(kArea + "/2.msg").substr(190);
  EXPECT_NE(std::string::npos,
            rewritten.find("\rFrom: jorg.muller@bbs (J\x94rg M\x81ller)\r"))
      << rewritten;
  EXPECT_NE(std::string::npos, rewritten.find("\r\rGr\x81\xE1"
                                              "e, das Buch kostet \x9C"
                                              "5.\r"));
}

TEST(FerritCharsetTest, MessagesOwnChrsLineWins) {
  Board b({"CHARSET CP437"});
  // CP866 text on a CP437 board, 0x8D a letter (Cyrillic EN), not a soft
  // return.
  b.Message(2, "\x88\xA2\xA0\xAD", "\x8F\xE0\xA8\xA2\xA5\xE2",
            "\x01"
            "CHRS: CP866 2\r\x8D\xA5\xE2 \xA4\xA0\r");
  ASSERT_EQ(0, b.Export().status);
  const std::string batch = Masked(b.File("out.bat"));
  EXPECT_NE(std::string::npos,
            batch.find("\nFrom: ivan@bbs (=?UTF-8?B?0JjQstCw0L0=?=)\n"))
      << batch;
  EXPECT_NE(std::string::npos,
            batch.find("\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\n"));
  EXPECT_NE(std::string::npos,
            batch.find("\n\n\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xB4\xD0\xB0\n"));
  // The rewrite keeps the message's set: its From line in CP866.
  EXPECT_NE(std::string::npos,
            b.File(kArea + "/2.msg").find("From: ivan@bbs (\x88\xA2\xA0\xAD)"));
}

// A CHRS line naming a set nothing here can read: the text is taken as the
// board's, as it would be without the line.
TEST(FerritCharsetTest, UnknownOwnSetIsTakenAsTheBoards) {
  Board b({"CHARSET CP437"});
  b.Message(2, "J\x94rg", "M\x81nchen",
            "\x01"
            "CHRS: X-NO-SUCH-SET 2\rGr\x81\xE1"
            "e\r");
  ASSERT_EQ(0, b.Export().status);
  const std::string batch = Masked(b.File("out.bat"));
  EXPECT_NE(std::string::npos,
            batch.find("\nSubject: =?UTF-8?Q?M=C3=BCnchen?=\n"))
      << batch;
  EXPECT_NE(std::string::npos, batch.find("\n\nGr\xC3\xBC\xC3\x9F"
                                          "e\n"))
      << batch;
  EXPECT_NE(std::string::npos,
            b.File(kArea + "/2.msg").find("From: jorg@bbs (J\x94rg)\r"));
}

// The author is read in the set the message declares: a UTF-8 name on a
// CP437 board with nothing to transliterate is passed over (its bytes
// read as CP437 would have made an address of nothing), another is
// exported.
TEST(FerritCharsetTest, AuthorIsReadInTheMessagesOwnSet) {
  Board b({"CHARSET CP437"});
  const std::string utf8 =
      "\x01"
      "CHRS: UTF-8 4\r";
  b.Message(2, "\xE6\x9D\x8E", "a", utf8 + "one\r");
  b.Message(3, "J\xC3\xB6rg", "b", utf8 + "two\r");
  ASSERT_EQ(0, b.Export().status);
  const std::string batch = Masked(b.File("out.bat"));
  EXPECT_EQ(std::string::npos, batch.find("\none\n")) << batch;
  EXPECT_NE(std::string::npos,
            batch.find("\nFrom: jorg@bbs (=?UTF-8?Q?J=C3=B6rg?=)\n"))
      << batch;
}

// A user with umlauts, named in the signature table as on the board, gets
// the signature; its From line's name goes out as encoded words within
// the comment, and into the rewritten message in the board's set.
TEST(FerritCharsetTest, SignatureOfAUserWithUmlauts) {
  Board b(
      {"CHARSET CP437", "BEGIN_SIGFILES", "J.SIG J\x94rg  M\x81ller", "end"});
  WriteFile(b.dir / "J.SIG",
            "From: jm@bbs.example (J\x94rg M\x81ller)\r\n-- \r\n"
            "Gr\x81\xE1"
            "e\r\n");
  b.Message(2, "J\x94rg M\x81ller", "x", "Hallo\r");
  ASSERT_EQ(0, b.Export().status);
  const std::string batch = Masked(b.File("out.bat"));
  EXPECT_NE(std::string::npos,
            batch.find("\nFrom: jm@bbs.example "
                       "(=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=)\n"))
      << batch;
  EXPECT_NE(std::string::npos, batch.find("\n\nHallo\n--\nGr\xC3\xBC\xC3\x9F"
                                          "e\n"))
      << batch;
  const std::string rewritten = b.File(kArea + "/2.msg");
  EXPECT_NE(std::string::npos,
            rewritten.find("\rFrom: jm@bbs.example (J\x94rg M\x81ller)\r"))
      << rewritten;
  EXPECT_NE(std::string::npos, rewritten.find("\rGr\x81\xE1"
                                              "e\r"));
}

TEST(FerritCharsetTest, Ka9qMailGetsTheSameText) {
  Board b({"CHARSET CP437", "KA9Q spool", "KA9QMAILOUT mail.host",
           "KA9QNEWSOUT news@gate"});
  MakeDirs(b.dir / "spool");
  b.Message(2, "J\x94rg", "x", "\x81\r");
  ASSERT_EQ(0, b.Export().status);
  const std::string text = b.File("spool/1.TXT");
  EXPECT_NE(std::string::npos,
            text.find("From: jorg@bbs (=?UTF-8?Q?J=C3=B6rg?=)\r\n"));
  EXPECT_NE(std::string::npos, text.find("\r\n\r\n\xC3\xBC\r\n"));
  EXPECT_EQ("mail.host\r\njorg@bbs\r\nnews@gate\r\n", b.File("spool/1.WRK"));
}

// The body and the decoded Subject and From name of an article, as Python's
// email package reads them: lines "subject: ...", "from: ...", then the
// body.
std::string ReadByPython(const std::string& article_file) {
  const std::string command =
      "python3 -c \"import email,email.header,email.policy,sys\n"
      "raw=open(sys.argv[1],'rb').read()\n"
      "m=email.message_from_bytes(raw,policy=email.policy.default)\n"
      "h=email.message_from_bytes(raw)\n"
      "d=lambda v:str(email.header.make_header(email.header.decode_header(v)))"
      "\n"
      "sys.stdout.buffer.write(('subject: '+d(h['subject'])+'\\\\nfrom: '+"
      "d(h['from'])+'\\\\n'+m.get_content()).encode())\" '" +
      article_file + "'";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

TEST(FerritCharsetTest, RoundTripReadBackByAReferenceParser) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed: no reference parser";
  }
  Board b({"CHARSET CP437"});
  WriteFile(
      b.dir / "Quellin.Cfg",
      DosLines({"ADDRESS 2:250/17", "ALIAS bbs", "INFILES in/*.*",
                "CHARSET CP437", "BEGIN_NEWSGROUPS", "comp.a area", "end"}));
  WriteFile(
      b.dir / "in/news.nws",
      RnewsArticle(
          {"Path: far!poster", "From: =?utf-8?q?Ren=C3=A9?= <r@far>",
           "Newsgroups: comp.a", "Subject: =?utf-8?q?M=C3=BCnchen_caf=C3=A9?=",
           "Message-ID: <m.1@far>", "Date: Fri, 5 Mar 93 14:02:33 GMT",
           "MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8",
           "Content-Transfer-Encoding: quoted-printable"},
          {"Gr=C3=BC=C3=9Fe aus M=C3=BCnchen"}));
  SetMTime(b.dir / "in/news.nws", 1700000000);
  ASSERT_EQ(0, RunBuilt("quellin", {}, b.dir.path, {"TZ="}).status);
  gw::StoredMessageHeader parent;
  ASSERT_TRUE(parent.DecodeFrom(b.File(kArea + "/2.msg")));
  EXPECT_EQ("M\x81nchen caf\x82", gw::FieldText(parent.subject));
  // The board user replies in CP437.
  b.Message(3, "J\x94rg M\x81ller", "Re: M\x81nchen caf\x82",
            "%R\rSch\x94ne Gr\x81\xE1"
            "e!\r",
            2);
  ASSERT_EQ(0, b.Export().status);
  const std::string batch = b.File("out.bat");
  WriteFile(b.dir / "article", batch.substr(batch.find('\n') + 1));
  EXPECT_EQ(
      "subject: Re: M\xC3\xBCnchen caf\xC3\xA9\n"
      "from: jorg.muller@bbs (J\xC3\xB6rg M\xC3\xBCller)\n"
      "In article <m.1@far> dated Fri, 5 Mar 93 14:02:33 GMT, Ren\xC3\xA9 "
      "<r@far> wrote:\n"
      "Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F"
      "e!\n",
      ReadByPython(b.dir / "article"));
}

// Without CHARSET every byte stays as it was before character sets were
// known: 8-bit messages (one with a CHRS line, whose author has no ASCII
// letter and so is not exported) exported and rewritten as the earlier
// ferrit did (captured in testdata/no_charset/expected; the Message-ID's
// varying part masked).
TEST(FerritCharsetTest, WithoutCharsetBytesStayAsBefore) {
  const std::string data = GATEWAY_SOURCE_DIR "/exporter/testdata/no_charset/";
  TempDir dir;
  MakeDirs(dir / "area");
  WriteFile(dir / "Ferrit.Cfg", ReadFile(data + "Ferrit.Cfg"));
  for (const char* m : {"2.msg", "3.msg"}) {
    WriteFile(dir / (std::string("area/") + m), ReadFile(data + "area/" + m));
  }
  ASSERT_EQ(0, RunBuilt("ferrit", {}, dir.path, {"TZ="}).status);
  // The batch line's length counts the varying part too: it is masked as
  // well, the rest of the batch checks the bytes.
  const auto masked = [](std::string bytes) {
    const size_t at = bytes.find("Message-ID: <");
    if (at != std::string::npos) {
      bytes.replace(at + 13, bytes.find('@', at) - at - 13, "ID");
    }
    if (bytes.starts_with("#! rnews ")) {
      bytes.replace(9, bytes.find('\n') - 9, "N");
    }
    return bytes;
  };
  for (const auto& [made, expected] :
       std::vector<std::pair<std::string, std::string>>{
           {"out.bat", "out.bat"},
           {"area/2.msg", "2.msg"},
           {"area/3.msg", "3.msg"}}) {
    EXPECT_EQ(masked(ReadFile(data + "expected/" + expected)),
              masked(ReadFile(dir / made)))
        << made;
  }
}

}  // namespace
}  // namespace testing_support
