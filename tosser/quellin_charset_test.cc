// Black-box runs of the built quellin with a board character set: MIME
// bodies, encoded words and 8-bit text tossed into the board's set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// A board with one news area (comp.a in msg/a) and a netmail area (net).
struct Board {
  // The board's root directory; the configuration, the inbound directory and both areas are made
  // under it, and each case builds its own board.
  TempDir dir;
  // The extra settings (CHARSET, KLUDGE, LOGFILE) go among the plain settings, ahead of the name
  // alias and newsgroup blocks, each of which is closed by its "end" line.
  explicit Board(const std::vector<std::string>& extra) {
    for (const char* d : {"in", "msg/a", "net"}) MakeDirs(dir / d);
    std::vector<std::string> lines = {"ADDRESS 1:234/5", "ALIAS mysys",
                                      "INFILES in/*.*", "MAILPATH net",
                                      "QUIET"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (const char* l : {"BEGIN_NAMEALIASES", "jm@x.de J\x94rg", "end",
                          "BEGIN_NEWSGROUPS", "comp.a msg/a", "end"}) {
      lines.push_back(l);
    }
    WriteFile(dir / "Quellin.Cfg", DosLines(lines));
  }
  // Writes the batch as the only inbound file with a fixed modification time and runs the built
  // quellin in the board with TZ=UTC, so that nothing in the messages depends on when or where the
  // test runs.
  RunResult Toss(const std::string& batch) {
    WriteFile(dir / "in/b1", batch);
    SetMTime(dir / "in/b1", 1700000000);
    return RunBuilt("quellin", {}, dir.path, {"TZ=UTC"});
  }
  std::string File(const std::string& name) { return ReadFile(dir / name); }
};

// Stored header fields are fixed-size and padded with NUL: the value is the bytes before the first
// NUL, or all `size` bytes when there is none (find gives npos and substr keeps everything).
std::string Field(const char* data, size_t size) {
  return std::string(data, size).substr(0, std::string(data, size).find('\0'));
}

struct Tossed {
  std::string from, to, subject, text;
};

struct Expected {
  std::string from, to, subject;
  std::vector<std::string> lines;  // after the Newsgroups line
};

// The header is the message's first 190 bytes; from and to are 36-byte fields and the subject 72
// bytes, and since no NUL ends the text, everything after byte 190 is the text exactly.
Tossed Read(const std::string& bytes) {
  gw::StoredMessageHeader h;
  EXPECT_TRUE(h.DecodeFrom(bytes));
  return {Field(h.from_name.data(), 36), Field(h.to_name.data(), 36),
          Field(h.subject.data(), 72), bytes.substr(190)};
}

// The text of a stored message in the form the tosser writes it, with CR between lines.
std::string Cr(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\r");
}

// The literal is split because "\x01C" would read C as a further hex digit of the escape; the same
// holds for every control-A line below.
const std::string kCp437 =
    "\x01"
    "CHRS: CP437 2";
const std::string kUtf8 =
    "\x01"
    "CHRS: UTF-8 4";

// Each case tosses one MIME article into a board with the given CHARSET and checks the three
// header fields and the text of msg/a/2.msg.
TEST(QuellinCharsetTest, HeadersIntoTheBoardsSet) {
  struct Case {
    std::string name, charset;
    std::vector<std::string> headers;
    Expected expected;
  } cases[] = {
      {"Q word and a name, CP437 board",
       "CP437",
       {"From: =?ISO-8859-1?Q?Andr=E9?= Pirard <ap@x.be>",
        "Subject: =?utf-8?q?MIME_UTF8_Test_=c2=a2?= More Text"},
       {"Andr\x82 Pirard",
        "All",
        "MIME UTF8 Test \x9B More Text",
        {"From: Andr\x82 Pirard <ap@x.be>", "", "b"}}},
      {"B words in two charsets, adjacent, UTF-8 board",
       "UTF-8",
       {"From: =?UTF-8?B?SsO2cmc=?= =?ISO-8859-2?Q?_=B3?= <j@x>",
        "Subject: =?UTF-8?B?R3LDvMOfZQ==?= =?utf-8?q?_aus?= M\xC3\xBCnchen"},
       {"J\xC3\xB6rg \xC5\x82",
        "All",
        "Gr\xC3\xBC\xC3\x9F"
        "e aus M\xC3\xBCnchen",
        {"From: J\xC3\xB6rg \xC5\x82 <j@x>", "", "b"}}},
      {"undeclared UTF-8 and Latin-1",
       "CP437",
       {"From: J\xC3\xB6rg M\xC3\xBCller <j@x>",
        "Subject: Gr\xFC\xDF"
        "e"},
       {"J\x94rg M\x81ller",
        "All",
        "Gr\x81\xE1"
        "e",
        {"From: J\x94rg M\x81ller <j@x>", "", "b"}}},
      {"unmappable characters",
       "CP437",
       {"From: =?utf-8?q?=E6=9D=8E_=D0=98=D0=B2=D0=B0=D0=BD?= <l@x>",
        "Subject: =?utf-8?q?=E2=82=AC_=E2=80=9Cq=E2=80=9D?="},
       {"? Ivan", "All", "EUR \"q\"", {"From: ? Ivan <l@x>", "", "b"}}},
      {"fields cut between characters, UTF-8 board",
       "UTF-8",
       {"From: " + std::string(34, 'a') + "\xC3\xA4 <x@y>",
        "Subject: " + std::string(70, 's') +
            "\xC3\xBC"
            "x"},
       {std::string(34, 'a'),
        "All",
        std::string(70, 's'),
        {"From: " + std::string(34, 'a') + "\xC3\xA4 <x@y>",
         "Subject: " + std::string(70, 's') +
             "\xC3\xBC"
             "x",
         "", "b"}}},
  };
  for (const Case& c : cases) {
    // KLUDGE AREA:A makes the first line of every text a known kludge, so the CHRS line's place
    // after it is checked too.
    Board b({"CHARSET " + c.charset, "KLUDGE AREA:A"});
    std::vector<std::string> headers = {"Newsgroups: comp.a",
                                        "MIME-Version: 1.0"};
    headers.insert(headers.end(), c.headers.begin(), c.headers.end());
    ASSERT_EQ(0, b.Toss(RnewsArticle(headers, {"b"})).status) << c.name;
    // The echo area's first message of a run is 2.msg, since 1.msg is its high-water-mark message.
    Tossed t = Read(b.File("msg/a/2.msg"));
    EXPECT_EQ(c.expected.from, t.from) << c.name;
    EXPECT_EQ(c.expected.to, t.to) << c.name;
    EXPECT_EQ(c.expected.subject, t.subject) << c.name;
    // The KLUDGE line, then the CHRS line; the MIME lines are gone.
    std::vector<std::string> lines = {
        "\x01"
        "AREA:A",
        c.charset == "UTF-8" ? kUtf8 : kCp437, "Newsgroups: comp.a"};
    // In the last case the From value would fill all 36 bytes (34 plus a two-byte character) and
    // the subject all 72; the fields stop before the character, at 34 and 70 bytes, and the text
    // keeps the whole From and Subject lines.
    lines.insert(lines.end(), c.expected.lines.begin(), c.expected.lines.end());
    EXPECT_EQ(Cr(lines), t.text) << c.name;
  }
}

TEST(QuellinCharsetTest, BodiesIntoTheBoardsSet) {
  // 12000 lines of 76 base64 characters are 912000 characters, which decode to 912000 / 4 * 3 =
  // 684000 bytes, the size the attachment line reports.
  std::string big;  // an attachment of several read blocks
  for (int i = 0; i < 12000; ++i) big += std::string(76, 'A') + "\n";
  // UTF-8 text over several read blocks: characters cut between blocks.
  std::string umlauts, umlauts_line, board_line;
  // Each UTF-8 line is 37 times three two-byte characters, 222 bytes plus LF, and becomes 111
  // board bytes; 5000 such lines (1115000 bytes) span many reads.
  for (int i = 0; i < 37; ++i) {
    umlauts_line += "\xC3\xA4\xC3\xB6\xC3\xBC";
    board_line += "\x84\x94\x81";
  }
  std::vector<std::string> board_lines;
  for (int i = 0; i < 5000; ++i) {
    umlauts += umlauts_line + "\n";
    board_lines.push_back(board_line);
  }
  struct Case {
    std::string name;
    std::vector<std::string> headers;
    std::string body;
    std::vector<std::string> text;
    // Every case but the last, which tosses Latin-1 onto a UTF-8 board, uses a CP437 board.
    std::string charset = "CP437";
  } cases[] = {
      {"quoted-printable",
       {"Content-Type: text/plain; charset=iso-8859-1",
        "Content-Transfer-Encoding: quoted-printable"},
       LfLines({"Gr=FC=DFe aus M=FCnchen, umbroc=", "hen."}),
       {"Gr\x81\xE1"
        "e aus M\x81nchen, umbrochen."}},
      {"base64 text",
       {"Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64"},
       LfLines({"R3LDvMOfZQ0KendlaXRlIFplaWxlDQo="}),
       {"Gr\x81\xE1"
        "e",
        "zweite Zeile"}},
      {"alternative with a plain part",
       {"Content-Type: multipart/alternative; boundary=\"b\""},
       LfLines({"preamble", "--b", "Content-Type: text/plain; charset=utf-8",
                "", "caf\xC3\xA9", "--b", "Content-Type: text/html", "",
                "<p>html</p>", "--b--"}),
       {"caf\x82"}},
      {"alternative without a plain part",
       {"Content-Type: multipart/alternative; boundary=b"},
       LfLines({"--b", "Content-Type: text/html; charset=utf-8", "",
                "<html><body><p>caf&eacute; &amp; cr\xC3\xA8me</p>",
                "<p>two</p></body></html>", "--b--"}),
       {"caf\x82 & cr\x8Ame", "", "two"}},
      {"mixed with a big attachment",
       {"Content-Type: multipart/mixed; boundary=m"},
       LfLines({"--m", "", "see attached", "--m",
                "Content-Type: application/pdf",
                "Content-Disposition: attachment; filename=\"r\xC3\xA9.pdf\"",
                "Content-Transfer-Encoding: base64", ""}) +
           big + LfLines({"--m--"}),
       {"see attached",
        "[Attachment not gated: r\x82.pdf, application/pdf, 684000 bytes]"}},
      {"undeclared 8-bit body, Latin-1 and UTF-8 lines",
       {},
       LfLines({"Gr\xFC\xDF"
                "e",
                "M\xC3\xBCnchen"}),
       {"Gr\x81\xE1"
        "e",
        "M\x81nchen"}},
      {"UTF-8 over several read blocks",
       {"Content-Type: text/plain; charset=utf-8"},
       umlauts,
       board_lines},
      {"malformed: no boundary",
       {"Content-Type: multipart/mixed; boundary=zz"},
       LfLines({"no boundary here", "=?"}),
       {"no boundary here", "=?"}},
      {"malformed: bad base64, a foreign byte and the padding missing",
       {"Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: base64"},
       LfLines({"R3LDvM!OfZQ"}),
       {"Gr\x81\xE1"
        "e"}},
      {"quoted-printable Latin-1 onto a UTF-8 board",
       {"Content-Type: text/plain; charset=iso-8859-1",
        "Content-Transfer-Encoding: quoted-printable"},
       LfLines({"Gr=FC=DFe =80"}),
       {"Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC"},
       "UTF-8"},
  };
  for (const Case& c : cases) {
    Board b({"CHARSET " + c.charset});
    std::vector<std::string> headers = {"Newsgroups: comp.a"};
    headers.insert(headers.end(), c.headers.begin(), c.headers.end());
    // The article is built with no body; its first line ("#! rnews" and a count) is dropped so the
    // raw body bytes can be appended.
    std::string article = RnewsArticle(headers, {});
    // The body as given (RnewsArticle counts lines; here the bytes).
    const size_t lf = article.find('\n');
    const std::string rest = article.substr(lf + 1) + c.body;
    // The new count is the byte size of what follows the "#! rnews" line, so the batch stays well
    // formed whatever the body holds.
    ASSERT_EQ(
        0,
        b.Toss("#! rnews " + std::to_string(rest.size()) + "\n" + rest).status)
        << c.name;
    // With no KLUDGE setting the text begins with the CHRS line; the MIME headers are not kept,
    // and the empty line separates the kept headers from the body.
    std::vector<std::string> text = {c.charset == "UTF-8" ? kUtf8 : kCp437,
                                     "Newsgroups: comp.a", ""};
    text.insert(text.end(), c.text.begin(), c.text.end());
    EXPECT_EQ(Cr(text), Read(b.File("msg/a/2.msg")).text) << c.name;
  }
}

// A mail message goes to the netmail area, which numbers from 1; the decoded To name and subject
// land in the header, while the To and X-Mailer lines stay in the text, decoded into CP437.
TEST(QuellinCharsetTest, MailGetsTheChrsLineAndDecodedLines) {
  Board b({"CHARSET CP437"});
  const RunResult r = b.Toss(LfLines(
      {"From someone", "To: =?utf-8?q?J=C3=B6rg?= <jm@x.de>",
       "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=", "X-Mailer: =?utf-8?q?M=C3=BC?=",
       "Content-Type: text/plain; charset=utf-8",
       "Content-Transfer-Encoding: 8bit", "", "Hallo J\xC3\xB6rg"}));
  ASSERT_EQ(0, r.status);
  Tossed t = Read(b.File("net/1.msg"));
  EXPECT_EQ("J\x94rg", t.to);
  EXPECT_EQ(
      "Gr\x81\xE1"
      "e",
      t.subject);
  EXPECT_EQ(Cr({kCp437, "To: J\x94rg <jm@x.de>", "X-Mailer: M\x81", "",
                "Hallo J\x94rg"}),
            t.text);
}

// An unknown CHARSET is reported on the output and the run still succeeds; the encoded subject is
// stored as it came, undecoded.
TEST(QuellinCharsetTest, UnknownCharsetIsWarnedAboutAndIgnored) {
  Board b({"CHARSET EBCDIC", "LOGFILE log"});
  const RunResult r = b.Toss(RnewsArticle(
      {"Newsgroups: comp.a", "Subject: =?utf-8?q?x?="}, {"b\xFC"}));
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("Unknown character set in Quellin.Cfg: EBCDIC"));
  EXPECT_EQ("=?utf-8?q?x?=", Read(b.File("msg/a/2.msg")).subject);
}

// Without CHARSET every byte stays as it was before character sets were
// known: MIME articles and mail tossed as the earlier quellin tossed them
// (its messages captured in testdata/no_charset/expected).
TEST(QuellinCharsetTest, WithoutCharsetBytesStayAsBefore) {
  // The configuration, inbound files and expected messages all come from the source tree, so the
  // messages must match the captured ones byte for byte.
  const std::string data = GATEWAY_SOURCE_DIR "/tosser/testdata/no_charset/";
  TempDir dir;
  for (const char* d : {"in", "msg/a", "net"}) MakeDirs(dir / d);
  WriteFile(dir / "Quellin.Cfg", ReadFile(data + "Quellin.Cfg"));
  WriteFile(dir / "in/1news.nws", ReadFile(data + "news.nws"));
  // The two inbound files get fixed modification times one second apart, as Board::Toss does for
  // its one file, so nothing in the run depends on when the test runs.
  SetMTime(dir / "in/1news.nws", 1700000000);
  WriteFile(dir / "in/2mail.txt", ReadFile(data + "mail.txt"));
  SetMTime(dir / "in/2mail.txt", 1700000001);
  ASSERT_EQ(0, RunBuilt("quellin", {}, dir.path, {"TZ=UTC"}).status);
  // The news batch gives three messages in msg/a, numbered 2 to 4 after the high-water mark, and
  // the mail one message in net, numbered 1.
  for (const auto& [made, expected] :
       std::vector<std::pair<std::string, std::string>>{
           {"msg/a/2.msg", "a2.msg"},
           {"msg/a/3.msg", "a3.msg"},
           {"msg/a/4.msg", "a4.msg"},
           {"net/1.msg", "net1.msg"}}) {
    EXPECT_EQ(ReadFile(data + "expected/" + expected), ReadFile(dir / made))
        << made;
  }
}

}  // namespace
}  // namespace testing_support
