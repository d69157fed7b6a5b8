/*
 * Tests the conversion in two ways. One runs the pure steps (ConvertText then FinishArticle) on
 * in-memory messages; the other runs ConvertMessage over message and signature files written to
 * temporary directories. Config, Message and Clock give a fixed base of host "bbs.org", a 1993 Mar
 * 5 message by "John  Smith" and a chosen tick count, so expected headers can be spelled out
 * whole. Table tests cover gating, path modes, Message-ID order, dates, address forms and
 * signatures. A fault hook makes signature reads fail, to check the exit code and message.
 */
#include "exporter/article_convert.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"
#include "common/text.h"
#include "exporter/signature.h"

namespace ferrit {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// The 1993 Mar 5 date appears in every expected Message-ID and Date.
const host::LocalTime kNow = {1993, 3, 5, 14, 30, 0, 0, 5};

ExporterConfig Config() {
  ExporterConfig c;
  c.settings.from_host = "bbs.org";
  c.settings.path_line = "Path: bbs";
  c.settings.message_id_suffix = "@bbs>";
  // Three letters per month, looked up by the month number.
  c.month_string = "JanFebMarAprMayJunJulAugSepOctNovDec";
  return c;
}

// The double space in the default author checks that "John  Smith" becomes "John Smith" and
// john.smith.
ExportMessage Message(const std::string& subject = "Hello",
                      const std::string& author = "John  Smith") {
  ExportMessage m;
  gw::SetField(&m.header.subject, subject);
  gw::SetField(&m.header.date_time, "05 Mar 93  14:22:05");
  m.author = author;
  m.newsgroup = "comp.dos";
  return m;
}

ClockReading Clock(int32_t ticks) {
  ClockReading c;
  c.now = kNow;
  c.ticks = ticks;
  return c;
}

// Converts without files: no parent, no signature.
void Convert(const ExporterConfig& c, const ExportMessage& m,
             const std::string& text, Article* a) {
  ArticleSender sender;
  ConversionState state;
  ConvertText(c, m, text, ParentData{}, a, &sender);
  // Tick 0xf3a12 gives the "f3a12" expected in the Message-ID.
  FinishArticle(c, m, sender, Clock(0xf3a12), &state, a);
}

// An offset of 300 minutes moves 14:22:05 to 19:22:05, and "RE: re:Disk" becomes "Re: Disk". The
// control line goes, the trailing spaces after "Hi" go and the run of empty lines at the end goes,
// which leaves three lines.
TEST(ArticleConvertTest, LocalMessageWhole) {
  ExporterConfig c = Config();
  c.settings.time_offset = 300;
  c.settings.organization_lf = "Organization: A Board\n";
  Article a;
  Convert(c, Message("RE: re:Disk"), "\x01MSGID: 1\rHi  \r\rthere\r\r\r", &a);
  EXPECT_EQ(a.header_block,
            "Path: bbs\n"
            "Newsgroups: comp.dos\n"
            "Subject: Re: Disk\n"
            "Message-ID: <1993Mar5.f3a12@bbs>\n"
            "From: john.smith@bbs.org (John Smith)\n"
            "Date: Fri, 5 Mar 93 19:22:05 GMT\n"
            "Organization: A Board\n"
            "Lines: 3\n"
            "\n");
  EXPECT_EQ(a.body, "Hi\n\nthere\n");
  EXPECT_FALSE(a.gated);
  EXPECT_FALSE(a.sender_on);
}

TEST(ArticleConvertTest, HeaderValuesStayOnOneLine) {
  // Each parent value holds a CR or LF that must become a space in the article's header.
  ParentData parent =
      ParentFromText("Hi",
                     "Newsgroups: a,\nb\rFrom: x\rDate: d\r"
                     "Message-ID: <m\n>\rSubject: Hi\nControl: x\r",
                     "Hi");
  ASSERT_TRUE(parent.has_parent);
  Article a;
  ArticleSender sender;
  ConvertText(Config(), Message("Re: Hi\rX: y"), "x", parent, &a, &sender);
  EXPECT_EQ(a.newsgroups, "a, b");
  EXPECT_EQ(a.subject, "Re: Hi Control: x");
  EXPECT_EQ(a.references, "References: <m >");
  // Without a parent, the subject comes from the header field, and its CR and LF each become a
  // space.
  ConvertText(Config(), Message("Hi\rX: y\nZ: z"), "x", ParentData{}, &a,
              &sender);
  EXPECT_EQ(a.subject, "Hi X: y Z: z");
}

TEST(ArticleConvertTest, BannerTextIsCleanedLikeTheBody) {
  // The explicit length of 54 keeps the NUL in "d\0e" inside the string.
  ParentData parent = ParentFromText(
      "Hi",
      std::string("Newsgroups: g\rFrom: A\x01nn\xe9\nx\rDate: d\0e\r"
                  "Message-ID: <m>\r",
                  54),
      "Hi");
  ASSERT_TRUE(parent.has_parent);
  struct Case {
    bool strip;
    std::string banner;
  };
  // In both cases \x01 goes and LF and NUL become spaces; \xe9 is dropped only when strip is set.
  const Case cases[] = {{true, "d e, Ann x <m>"},
                        {false, "d e, Ann\xe9 x <m>"}};
  for (const Case& c : cases) {
    ExporterConfig cfg = Config();
    cfg.settings.strip = c.strip;
    cfg.settings.reply_banner = "%d, %f %m";
    Article a;
    ArticleSender sender;
    ConvertText(cfg, Message(), "%R\rbody", parent, &a, &sender);
    EXPECT_EQ(a.body, c.banner + "\nbody\n");
    EXPECT_EQ(a.kept_banner, c.banner);
  }
}

TEST(ArticleConvertTest, RelayLineComesFirst) {
  ExporterConfig c = Config();
  c.settings.relay_line = "Relay-Version: x; site bbs\n";
  Article a;
  Convert(c, Message(), "Hi\r", &a);
  // 37 is the length of the relay line (27) plus "Path: bbs\n" (10).
  EXPECT_EQ(a.header_block.substr(0, 37),
            "Relay-Version: x; site bbs\nPath: bbs\n");
}

// A message with only control lines still gives one empty body line, so Lines is 1.
TEST(ArticleConvertTest, OnlyControlLinesGiveOneEmptyLine) {
  Article a;
  Convert(Config(), Message(), "\x01PID: x\r\x01MSGID: y\r", &a);
  EXPECT_EQ(a.body, "\n");
  EXPECT_EQ(a.line_count, 1);
  EXPECT_NE(a.header_block.find("\nLines: 1\n\n"), std::string::npos);
}

// The origin address 2:243/100.5 gates only when zone 2 is in the list, and then gives the
// p5.f100.n243.z2 host. A message that is not gated keeps its tear and origin lines but loses the
// \x01PATH line.
TEST(ArticleConvertTest, GatedAndLocalTable) {
  const std::string text =
      "Hi\r--- Ed\r * Origin: A board (2:243/100.5)\rSEEN-BY: 1\r"
      "\x01PATH: 243/100\r";
  const std::string kept =
      "Hi\n--- Ed\n * Origin: A board (2:243/100.5)\nSEEN-BY: 1\n";
  struct Case {
    std::string name;
    std::vector<int16_t> zones;
    bool strip_tear, sender_flag;
    std::string from, body;
    bool sender;
  };
  const Case cases[] = {
      {"gated",
       {1, 2},
       false,
       true,
       "From: john.smith@p5.f100.n243.z2.fidonet.org (John Smith)",
       "Hi\n",
       true},
      {"gated without sender",
       {2},
       false,
       false,
       "From: john.smith@p5.f100.n243.z2.fidonet.org (John Smith)",
       "Hi\n",
       false},
      {"zone not gated",
       {1},
       false,
       true,
       "From: john.smith@bbs.org (John Smith)",
       kept,
       false},
      {"no gate info",
       {},
       false,
       true,
       "From: john.smith@bbs.org (John Smith)",
       kept,
       false},
      {"no gate info, tear stripped",
       {},
       true,
       true,
       "From: john.smith@bbs.org (John Smith)",
       "Hi\n",
       false},
  };
  for (const Case& c : cases) {
    ExporterConfig cfg = Config();
    cfg.settings.strip_tear = c.strip_tear;
    cfg.settings.sender = c.sender_flag;
    // The Sender line must appear only when the message is gated and the sender flag is set.
    cfg.settings.sender_line =
        c.sender_flag ? "Sender: Pallamar@bbs.org (Pallamar Ferrit)" : "";
    ExportMessage m = Message();
    m.zones = c.zones;
    m.domain = "fidonet.org";
    Article a;
    Convert(cfg, m, text, &a);
    EXPECT_EQ(a.from_line, c.from) << c.name;
    EXPECT_EQ(a.body, c.body) << c.name;
    EXPECT_EQ(a.sender_on, c.sender) << c.name;
    EXPECT_EQ(
        a.header_block.find("\nSender: Pallamar@bbs.org "
                            "(Pallamar Ferrit)\nLines:") != std::string::npos,
        c.sender)
        << c.name;
  }
}

TEST(ArticleConvertTest, NostripKeepsBytesUpToTheFirstNul) {
  ExporterConfig c = Config();
  c.settings.strip = false;
  Article a;
  // The explicit length of 13 keeps the NUL, so the test can check that nothing after it reaches
  // the body; \xe9 and \x02 stay because strip is off.
  Convert(c, Message(), std::string("caf\xe9\x02 \r\x01X\r\0rest", 13), &a);
  EXPECT_EQ(a.body, "caf\xe9\x02\n");
}

TEST(ArticleConvertTest, LongLinesAreWrapped) {
  Article a;
  // 59 b's, two spaces and 19 c's make an 80-byte line that is split at the spaces; 200 d's become
  // 79 + 79 + 42.
  Convert(Config(), Message(),
          std::string(79, 'a') + "\r" + std::string(59, 'b') + "  " +
              std::string(19, 'c') + "\r" + std::string(200, 'd'),
          &a);
  EXPECT_EQ(a.body, std::string(79, 'a') + "\n" + std::string(59, 'b') + "\n" +
                        std::string(19, 'c') + "\n" + std::string(79, 'd') +
                        "\n" + std::string(79, 'd') + "\n" +
                        std::string(42, 'd') + "\n");
  EXPECT_EQ(a.line_count, 6);
}

TEST(ArticleConvertTest, PathModesTable) {
  struct Case {
    int mode;
    bool gated;
    std::string want;
  };
  const Case cases[] = {
      {kPathFixed, false, "Path: fixed"},
      {kPathFixed, true, "Path: fixed"},
      {kPathUserOnly, false, "Path: john.smith"},
      {kPathUserOnly, true, "Path: ferrit"},
      {kPathPrefixed, false, "Path: bbs!john.smith"},
      {kPathPrefixed, true, "Path: bbs"},
  };
  for (const Case& c : cases) {
    ExporterConfig cfg = Config();
    cfg.settings.path_mode = c.mode;
    cfg.settings.path_line = "Path: fixed";
    cfg.settings.path_value = "bbs";
    ExportMessage m = Message();
    // Zone 1 matches the origin 1:2/3 in the text, so the message is gated.
    if (c.gated) {
      m.zones = {1};
      m.domain = "d";
    }
    Article a;
    Convert(cfg, m, "Hi\r--- \r * Origin: x (1:2/3)\r", &a);
    EXPECT_EQ(a.gated, c.gated);
    EXPECT_EQ(a.path_line, c.want) << c.mode << c.gated;
    EXPECT_EQ(a.header_block.substr(0, c.want.size() + 1), c.want + "\n");
  }
}

TEST(ArticleConvertTest, MessageIdsStayApartWithinARun) {
  ExporterConfig c = Config();
  ConversionState state;
  // A repeated tick gives the last id plus 1, and so does a lower one (f3a10 gives f3a14). A
  // higher tick is used as it is, and 0 after it gives f3b01.
  const std::pair<int32_t, std::string> ticks[] = {
      {0xf3a12, "f3a12"}, {0xf3a12, "f3a13"}, {0xf3a10, "f3a14"},
      {0xf3b00, "f3b00"}, {0, "f3b01"},
  };
  for (const auto& [tick, hex] : ticks) {
    EXPECT_EQ(MessageIdLine(c, Clock(tick), &state),
              "Message-ID: <1993Mar5." + hex + "@bbs>");
  }
  ConversionState fresh;
  // The mixed-case month names show that the name is copied as configured: March gives "mar".
  c.month_string = "janfebmarAPRmayjunjulaugsepoctnovdec";
  EXPECT_TRUE(std::regex_match(
      MessageIdLine(c, ReadClock(), &fresh),
      std::regex("Message-ID: <[0-9]{4}[A-Za-z]{3}[1-9][0-9]?\\.(0|[1-9a-f]"
                 "[0-9a-f]*)@bbs>")));
  ConversionState other;
  EXPECT_EQ(MessageIdLine(c, Clock(0), &other).substr(0, 20),
            "Message-ID: <1993mar");
}

TEST(ArticleConvertTest, DateLinesTable) {
  struct Case {
    std::string field;
    int offset;
    std::string zone, want;
  };
  // Crossing midnight moves the day and weekday; a field with no seconds gets ":00"; -20 minutes
  // from 00:10 on 1 Jan 00 gives 31 Dec 99.
  const Case cases[] = {
      {"05 Mar 93  14:22:05", 300, "GMT", "Date: Fri, 5 Mar 93 19:22:05 GMT"},
      {"05 Mar 93  23:50:00", 60, "GMT", "Date: Sat, 6 Mar 93 00:50:00 GMT"},
      {"Fri  5 Mar 93 14:22", -60, "MET", "Date: Fri, 5 Mar 93 13:22:00 MET"},
      {"01 Jan 00  00:10:59", -20, "GMT", "Date: Fri, 31 Dec 99 23:50:59 GMT"},
  };
  for (const Case& c : cases) {
    ExporterConfig cfg = Config();
    cfg.settings.time_offset = static_cast<int16_t>(c.offset);
    cfg.settings.time_zone = c.zone;
    gw::StoredMessageHeader h;
    gw::SetField(&h.date_time, c.field);
    EXPECT_EQ(DateLine(cfg, h, kNow), c.want) << c.field;
  }
}

TEST(ArticleConvertTest, AddressFormTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"John  Q. Public", "john.q.public"},
      {"Ann", "ann"},
      {"A. .B", "a.b"},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(AddressForm(name), want);
}

// ------------------------------------------------------------ with files

std::string MessageBytes(const std::string& subject, const std::string& text,
                         int reply_to = 0) {
  // Writes an encoded header followed by the text; reply_to names the number of the answered
  // message's file in the same area.
  gw::StoredMessageHeader h;
  gw::SetField(&h.from_name, "John Smith");
  gw::SetField(&h.subject, subject);
  gw::SetField(&h.date_time, "05 Mar 93  14:22:05");
  h.reply_to = static_cast<int16_t>(reply_to);
  std::string out;
  h.EncodeTo(&out);
  return out + text;
}

struct Area {
  TempDir dir;
  // The area's directory with a trailing slash, the form the message and signature lookups are
  // given.
  std::string path = dir.path + "/";
};

// Converts message `number` of the area.
bool ConvertFile(const ExporterConfig& c, const Area& area, int number,
                 Article* a, gw::Failure* failure) {
  // The header is read first, as the exporter does, so ConvertMessage reads only the text after
  // it. A fresh state with tick 1 gives "1993Mar5.1".
  ExportMessage m = Message();
  host::File f;
  int err = 0;
  m.path = gw::MessageFileName(area.path, number);
  EXPECT_TRUE(host::Open(m.path, host::OpenMode::kReadWrite, &f, &err));
  m.file = &f;
  m.length = host::FileLength(&f);
  EXPECT_TRUE(gw::ReadHeader(&f, &m.header, &err));
  m.directory = area.path;
  ConversionState state;
  return ConvertMessage(c, m, Clock(1), &state, a, failure);
}

TEST(ArticleConvertTest, ReplyFoundByItsReplyToNumber) {
  Area area;
  // The parent file's name is upper case, and the reply finds it through reply_to 5.
  WriteFile(area.dir / "5.MSG",
            MessageBytes("Modems",
                         "\x01MSGID: 1:2/3 1\r"
                         "Newsgroups: comp.dos\r"
                         "Subject: Modems\r"
                         "Followup-To: comp.misc\r"
                         "Message-ID: <p@q>\r"
                         "From: ann@x.org (Ann)\r"
                         "Date: Fri, 5 Mar 93 14:22:05 GMT\r"
                         "References: <a@b>\r <c@d>\r"
                         "\rHello\r"));
  WriteFile(
      area.dir / "6.msg",
      MessageBytes("re: modems", "\x01REPLY: 1\r%R\r> Hello\r%r\rYes.\r", 5));
  ExporterConfig c = Config();
  Article a;
  gw::Failure failure;
  ASSERT_TRUE(ConvertFile(c, area, 6, &a, &failure));
  // Followup-To replaces the group, the continued References line is joined, and the parent's
  // Message-ID is appended. Both %R and %r become the banner, so the body has four lines.
  EXPECT_EQ(a.header_block,
            "Path: bbs\n"
            "Newsgroups: comp.misc\n"
            "Subject: Re: Modems\n"
            "Message-ID: <1993Mar5.1@bbs>\n"
            "From: john.smith@bbs.org (John Smith)\n"
            "Date: Fri, 5 Mar 93 14:22:05 GMT\n"
            "References: <a@b> <c@d> <p@q>\n"
            "Lines: 4\n\n");
  const std::string banner =
      "In article <p@q> dated Fri, 5 Mar 93 14:22:05 GMT, ann@x.org (Ann) "
      "wrote:";
  EXPECT_EQ(a.body, banner + "\n> Hello\n" + banner + "\nYes.\n");
  EXPECT_EQ(a.kept_banner, banner);
  EXPECT_EQ(a.references, "References: <a@b> <c@d> <p@q>");
}

TEST(ArticleConvertTest, NoParentKeepsTheAreaAndTheSubject) {
  Area area;
  WriteFile(area.dir / "5.msg",
            MessageBytes("Other",
                         "Newsgroups: x\rMessage-ID: <p@q>\r"
                         "From: a\rDate: d\r\r"));
  // Message 5 has a different subject, so it is not taken as the parent. The area's group stays,
  // there is no References line, and the %R line leaves no banner.
  WriteFile(area.dir / "6.msg", MessageBytes("Re: Modems", "\r%R\rYes.\r", 5));
  Article a;
  gw::Failure failure;
  ASSERT_TRUE(ConvertFile(Config(), area, 6, &a, &failure));
  EXPECT_NE(a.header_block.find("Newsgroups: comp.dos\nSubject: Re: Modems\n"),
            std::string::npos);
  EXPECT_EQ(a.header_block.find("References"), std::string::npos);
  EXPECT_EQ(a.body, "Yes.\n");
  EXPECT_EQ(a.kept_banner, "");
}

TEST(ArticleConvertTest, SignatureTable) {
  struct Case {
    std::string name, file, from, lines;
    int line_count;
    bool sender;
  };
  // Signature lines lose their CR and trailing blanks, and empty lines at the end are dropped. A
  // first line starting "From:" in any case replaces the From line, turns Sender on and is not
  // counted.
  const Case cases[] = {
      {"plain", "-- \t\r\nJohn\r\n", "From: john.smith@bbs.org (John Smith)",
       "--\nJohn\n", 2, false},
      {"trailing empty lines", "--\r\nJohn  \r\n\r\n \r\n\t\r\n",
       "From: john.smith@bbs.org (John Smith)", "--\nJohn\n", 2, false},
      {"empty lines inside stay", "a\n\nb",
       "From: john.smith@bbs.org (John Smith)", "a\n\nb\n", 3, false},
      {"from line", "fROM:  Sysop <s@bbs.org> \t\r\n--\r\nJohn\r\n",
       "From: Sysop <s@bbs.org>", "--\nJohn\n", 2, true},
      {"from line only", "From: x@y\r\n", "From: x@y", "", 0, true},
      {"empty file", "", "From: john.smith@bbs.org (John Smith)", "", 0, false},
  };
  for (const Case& c : cases) {
    Area area;
    WriteFile(area.dir / "2.msg", MessageBytes("Hi", "Body\r"));
    WriteFile(area.dir / "SIG1.TXT", c.file);
    ExporterConfig cfg = Config();
    cfg.settings.sender_line = "Sender: S";
    // The match is by address form, so the second entry is the one used.
    cfg.signatures = {{"ann", "X.TXT"}, {"john.smith", "SIG1.TXT"}};
    Article a;
    gw::Failure failure;
    ASSERT_TRUE(ConvertFile(cfg, area, 2, &a, &failure)) << c.name;
    EXPECT_EQ(a.from_line, c.from) << c.name;
    EXPECT_EQ(a.line_count, 1 + c.line_count) << c.name;
    EXPECT_EQ(a.signature.line_count, c.line_count) << c.name;
    EXPECT_EQ(a.signature.byte_count, static_cast<int64_t>(c.lines.size()))
        << c.name;
    EXPECT_EQ(a.sender_on, c.sender) << c.name;
    EXPECT_NE(
        a.header_block.find(
            "\nLines:" + gw::SignPaddedDecimal(1 + c.line_count) + "\n\n"),
        std::string::npos)
        << c.name;
    int err = 0;
    // Two rounds must give the same text, which shows that each append reads the signature from
    // its start again.
    for (int round = 0; round < 2; ++round) {
      std::string out;
      ASSERT_TRUE(AppendSignatureLines(&a.signature, "\n", &out, &err));
      EXPECT_EQ(out, c.lines) << c.name;
    }
    std::string cr;
    ASSERT_TRUE(AppendSignatureLines(&a.signature, "\r\n", &cr, &err));
    // With CRLF ends, each line is one byte longer.
    EXPECT_EQ(cr.size(), c.lines.size() + c.line_count) << c.name;
  }
}

TEST(ArticleConvertTest, SignatureFoundBesideTheProgramOrMissing) {
  TempDir cwd;
  Area area;
  WriteFile(area.dir / "2.msg", MessageBytes("Hi", "Body\r"));
  WriteFile(cwd / "SIG2.TXT", "cwd sig\r\n");
  ExporterConfig cfg = Config();
  cfg.signatures = {{"john.smith", cwd.path + "/SIG2.TXT"}};
  Article a;
  gw::Failure failure;
  ASSERT_TRUE(ConvertFile(cfg, area, 2, &a, &failure));
  // 8 bytes is "cwd sig\n"; the file is found through its full path.
  EXPECT_EQ(a.signature.byte_count, 8);
  Article b;
  cfg.signatures = {{"john.smith", "NONE.TXT"}};
  // A signature file that cannot be found leaves no signature, and the conversion still succeeds.
  ASSERT_TRUE(ConvertFile(cfg, area, 2, &b, &failure));
  EXPECT_EQ(b.signature.byte_count, 0);
  EXPECT_EQ(b.line_count, 1);
}

TEST(ArticleConvertTest, GatedMessagesGetNoSignature) {
  Area area;
  WriteFile(area.dir / "2.msg",
            MessageBytes("Hi", "Body\r--- \r * Origin: b (1:2/3)\r"));
  WriteFile(area.dir / "SIG1.TXT", "sig\r\n");
  ExporterConfig cfg = Config();
  cfg.signatures = {{"john.smith", "SIG1.TXT"}};
  ExportMessage m = Message();
  Article a;
  gw::Failure failure;
  // Converted through the pure steps with the area's zone list.
  host::File f;
  int err = 0;
  ASSERT_TRUE(host::Open(area.dir / "2.msg", host::OpenMode::kRead, &f, &err));
  m.file = &f;
  m.length = host::FileLength(&f);
  m.directory = area.path;
  m.zones = {1};
  m.domain = "fidonet.org";
  ConversionState state;
  // The origin's zone 1 is in the list, so the message is gated and SIG1.TXT is never attached,
  // although it exists.
  ASSERT_TRUE(ConvertMessage(cfg, m, Clock(1), &state, &a, &failure));
  EXPECT_TRUE(a.gated);
  EXPECT_EQ(a.signature.byte_count, 0);
  EXPECT_EQ(a.body, "Body\n");
}

// Fails only reads of SIG1.TXT, with a device I/O error.
int FailSignatureReads(host::Op op, std::string_view path) {
  return op == host::Op::kRead && path.find("SIG1.TXT") != std::string::npos
             ? host::kErrDeviceIo
             : 0;
}

TEST(ArticleConvertTest, UnreadableSignatureIsFatal) {
  Area area;
  WriteFile(area.dir / "2.msg", MessageBytes("Hi", "Body\r"));
  WriteFile(area.dir / "SIG1.TXT", "sig\r\n");
  ExporterConfig cfg = Config();
  cfg.signatures = {{"john.smith", "SIG1.TXT"}};
  Article a;
  gw::Failure failure;
  // The hook is cleared straight after the call, so later tests read normally.
  host::SetFaultHook(FailSignatureReads);
  bool ok = ConvertFile(cfg, area, 2, &a, &failure);
  host::SetFaultHook(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(failure.exit_code, 4);
  // The error number of the failed read is shown in the message as "Err = 57".
  EXPECT_EQ(failure.message, "(Err = 57) Error reading signature file");
}

}  // namespace
}  // namespace ferrit
