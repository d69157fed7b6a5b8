// Black-box runs of the built ferrit on temporary boards.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// Every expected console output is built as kBanner, then the walk's lines, then kEnd; a run
// stopped by a missing list file prints only kBanner.
const std::string kBanner = "\r\n\r\nPallamar Ferrit MS-DOS v0.81\r\n\r\n";
const std::string kEnd = "\r\n\r\n";

// Log() masks the dates of the written log, so expected records are built through MaskedLogRecord
// with the same program tag and compared whole.
std::string LogRecord(const std::string& flag, const std::string& message) {
  return MaskedLogRecord("FERRIT", flag, message);
}
const std::string kBegin = LogRecord("+", "Begin version 0.81");
std::string EndRecord(int code) {
  return LogRecord("+", "End (" + std::to_string(code) + ")");
}

// The progress text of message n: "Message: n" and as many backspaces.
std::string Progress(int n) {
  // The backspaces bring the cursor back over the text, so the next message's progress overwrites
  // it on a console; captured output keeps them, e.g. Progress(12) is "Message: 12" and 11
  // backspaces.
  const std::string text = "Message: " + std::to_string(n);
  return text + std::string(text.size(), '\b');
}

std::string Scanning(int count, const std::string& dir) {
  return "Scanning " + std::to_string(count) + " messages in " + dir + "\r\n";
}
std::string Processing(int first, int last) {
  return "Processing messages " + std::to_string(first) + " through " +
         std::to_string(last) + " ...\r\n";
}

// Areas b and c stay empty in most tests, so these two reports close most expected outputs.
const std::string kNoFilesBC =
    "No *.MSG files found in msg/b/\r\nNo *.MSG files found in msg/c/\r\n";

// A stored message to put into an area.
struct Msg {
  // The defaults make a plain local message; with TZ empty its date exports as "Date: Fri, 5 Mar
  // 93 14:22:05 GMT".
  std::string from = "John Smith";
  std::string to = "Fred";
  std::string subject = "Hello";
  std::string date = "05 Mar 93  14:22:05";
  // The three words go into the header unchanged; in a high-water message reply_to and next_reply
  // are the two mark slots.
  int16_t reply_to = 0;
  int16_t attribute = 0;
  int16_t next_reply = 0;
  std::string text = "Hello world\r";
};

gw::StoredMessageHeader HeaderOf(const Msg& m) {
  gw::StoredMessageHeader h;
  gw::SetField(&h.from_name, m.from);
  gw::SetField(&h.to_name, m.to);
  gw::SetField(&h.subject, m.subject);
  gw::SetField(&h.date_time, m.date);
  h.reply_to = m.reply_to;
  h.attribute = m.attribute;
  h.next_reply = m.next_reply;
  return h;
}

// Header and text are joined with nothing added, so each test decides the last byte itself, as the
// text "z" without a carriage return does in SelectionRules.
std::string MsgBytes(const gw::StoredMessageHeader& h,
                     const std::string& text) {
  std::string bytes;
  h.EncodeTo(&bytes);
  return bytes + text;
}
std::string MsgBytes(const Msg& m) { return MsgBytes(HeaderOf(m), m.text); }

// The header an exported message is rewritten with.
gw::StoredMessageHeader Sent(const Msg& m) {
  // Only the addressee and the Sent bit change; the reply links stay, so a copy's expected header
  // must clear them itself.
  gw::StoredMessageHeader h = HeaderOf(m);
  gw::SetField(&h.to_name, "All");
  h.attribute |= gw::kAttrSent;
  return h;
}

// A high-water message holding `slot0` and `slot1`.
std::string Mark(int16_t slot0, int16_t slot1 = 1) {
  // The mark's text "mark\r" differs from what ferrit writes into a new mark, so comparing
  // substr(190) shows whether ferrit kept an existing mark's text.
  Msg m;
  m.from = m.to = "Pallamar Ferrit";
  m.subject = "Pallamar Ferrit High Water Mark Stored Here";
  m.attribute = gw::kAttrSent;
  m.reply_to = slot0;
  m.next_reply = slot1;
  m.text = "mark\r";
  return MsgBytes(m);
}

int16_t Word(const std::string& bytes, size_t offset) {
  // Reads a little-endian 16-bit word; Word(bytes, 184) gives slot 0 (reply_to) of a mark and
  // Word(bytes, 188) slot 1 (next_reply), as HighWaterMarkInEitherSlot confirms against Mark().
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) |
                              (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// Message-IDs made from the clock, as "<ID@".
std::string MaskIds(const std::string& text) {
  // Only the part before "@" is replaced, so the site after it is still compared, e.g. "<ID@bbs>".
  static const std::regex id("<[0-9]{4}[A-Z][a-z]{2}[0-9]{1,2}\\.[0-9a-f]+@");
  return std::regex_replace(text, id, "<ID@");
}

// The first Message-ID line of a text whose lines end with `end`.
std::string IdOf(const std::string& text, char end) {
  const size_t at = text.find("Message-ID: ");
  if (at == std::string::npos) return "";
  // The result stops before `end`, so the stored copy (carriage returns) and the batch (line
  // feeds) give equal strings; with no `end` after it, substr takes the rest of the text.
  return text.substr(at, text.find(end, at) - at);
}

// The articles of a batch, each checked against its batch line's count.
std::vector<std::string> Articles(const std::string& batch) {
  std::vector<std::string> out;
  size_t at = 0;
  // Each "#! rnews N" line gives the byte count of the article after it: "#! rnews 3\nab\n" yields
  // one article "ab\n" and leaves `at` at 14, the batch size.
  while (at < batch.size()) {
    EXPECT_EQ(batch.compare(at, 9, "#! rnews "), 0) << batch.substr(at);
    const size_t lf = batch.find('\n', at);
    // A header line without a line feed ends the walk; the check after the loop then reports the
    // bytes left over.
    if (lf == std::string::npos) break;
    const size_t n = std::stoul(batch.substr(at + 9, lf - at - 9));
    EXPECT_LE(lf + 1 + n, batch.size());
    out.push_back(batch.substr(lf + 1, n));
    at = lf + 1 + n;
  }
  EXPECT_EQ(at, batch.size());
  return out;
}

// The articles of a batch with their Message-IDs masked.
std::vector<std::string> Bodies(const std::string& batch) {
  std::vector<std::string> out = Articles(batch);
  for (std::string& a : out) a = MaskIds(a);
  return out;
}

// A board: a temporary directory with the areas msg/a, msg/b and msg/c for
// comp.a, comp.b and comp.c, a configuration, the log "log" and the batch
// "out.bat".
struct Board {
  TempDir dir;
  // Tests replace this block before calling Config to try other paths or malformed block lines.
  std::vector<std::string> groups = {"BEGIN_NEWSGROUPS", "comp.a msg/a",
                                     "comp.b msg/b", "comp.c msg/c", "END"};
  Board() {
    for (const char* a : {"msg/a", "msg/b", "msg/c"}) MakeDirs(dir / a);
  }
  std::string Path(const std::string& name) const { return dir / name; }
  // The usual settings, then `extra`, then the newsgroup block.
  void Config(const std::vector<std::string>& extra = {}) {
    // ALIAS bbs is the site name that shows up in every expected Path line and in local From
    // addresses such as "john.smith@bbs".
    std::vector<std::string> lines = {"LOGFILE log", "ALIAS bbs",
                                      "OUTFILE out.bat"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.insert(lines.end(), groups.begin(), groups.end());
    // DosLines ends each line with a carriage return and line feed, the form the configuration is
    // read in.
    WriteFile(Path("Ferrit.Cfg"), DosLines(lines));
  }
  void Put(const std::string& area, int n, const Msg& m) {
    WriteFile(Path("msg/" + area + "/" + std::to_string(n) + ".msg"),
              MsgBytes(m));
  }
  // Message n of an area, its name in any letter case.
  std::string Get(const std::string& area, int n) const {
    const std::string dir = Path("msg/" + area);
    const std::string name = std::to_string(n) + ".msg";
    // The name is compared without letter case because an area may hold, say, "2.MSG" as well as
    // "2.msg".
    for (const std::string& f : ListDir(dir)) {
      if (strcasecmp(f.c_str(), name.c_str()) == 0)
        return ReadFile(dir + "/" + f);
    }
    // A missing message gives a text no message bytes can equal, so a comparison fails with a
    // readable value instead of throwing.
    return "<missing " + name + ">";
  }
  RunResult Run(const std::vector<std::string>& args = {},
                std::vector<std::string> env = {}) {
    // Every run gets a TZ entry so the host's zone never shifts dates;
    // DateLineWithTimeOffsetAndZone passes its own TZ ahead of it and expects that one to take
    // effect.
    env.push_back("TZ=");
    return RunBuilt("ferrit", args, dir.path, env);
  }
  std::string Log() const { return MaskLogDates(ReadFile(Path("log"))); }
  std::string Batch() const { return ReadFile(Path("out.bat")); }
};

// ------------------------------------------------------------ a whole run

TEST(FerritTest, LocalMessageGoesOutAndIsRewritten) {
  Board b;
  b.Config();
  Msg m;
  // The control line is left out of the article but kept first in the stored message, and the
  // spaces after "Hello world" are dropped in both.
  m.text =
      "\x01MSGID: 1:2/3 1234abcd\rHello world   \r\r--- Ed 1.0\r"
      " * Origin: Here (1:2/3)\r";
  b.Put("a", 2, m);
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + Scanning(1, "msg/a/") + Processing(2, 2) +
                       Progress(2) + kNoFilesBC + kEnd);
  EXPECT_EQ(b.Log(), kBegin + LogRecord(":", "1 message exported from comp.a") +
                         EndRecord(0));
  // Lines: 4 counts the body lines: "Hello world", the empty line, the tear line and the origin
  // line.
  const std::string head =
      LfLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
               "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
               "Date: Fri, 5 Mar 93 14:22:05 GMT", "Lines: 4", ""});
  const std::string body =
      LfLines({"Hello world", "", "--- Ed 1.0", " * Origin: Here (1:2/3)"});
  EXPECT_EQ(Bodies(b.Batch()), std::vector<std::string>{head + body});
  // Rewritten: to All, Sent, header lines after the control line; the
  // Message-ID is the article's.
  EXPECT_EQ(MaskIds(b.Get("a", 2)),
            MsgBytes(Sent(m),
                     "\x01MSGID: 1:2/3 1234abcd\rNewsgroups: comp.a\r"
                     "Message-ID: <ID@bbs>\r"
                     "From: john.smith@bbs (John Smith)\r"
                     "Date: Fri, 5 Mar 93 14:22:05 GMT\rLines: 4\r"
                     "\rHello world\r\r--- Ed 1.0\r"
                     " * Origin: Here (1:2/3)\r"));
  // The stored message and the batch must carry one and the same Message-ID, which MaskIds alone
  // would not show.
  EXPECT_EQ(IdOf(b.Get("a", 2), '\r'), IdOf(b.Batch(), '\n'));
  // A new high-water message holding the highest number.
  const std::string mark = b.Get("a", 1);
  gw::StoredMessageHeader h;
  ASSERT_TRUE(h.DecodeFrom(mark));
  EXPECT_EQ(gw::FieldText(h.from_name), "Pallamar Ferrit");
  EXPECT_EQ(gw::FieldText(h.to_name), "Pallamar Ferrit");
  EXPECT_EQ(gw::FieldText(h.subject),
            "Pallamar Ferrit High Water Mark Stored Here");
  EXPECT_TRUE(std::regex_match(
      gw::FieldText(h.date_time),
      std::regex(
          "[0-9]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
  // The 18-character date ends at byte 18, and byte 19 of the field holds a space, not a zero.
  EXPECT_EQ(h.date_time[18], '\0');
  EXPECT_EQ(h.date_time[19], ' ');
  // Slot 0 holds 2, the highest message number of the area; slot 1 starts at 1.
  EXPECT_EQ(h.reply_to, 2);
  EXPECT_EQ(h.next_reply, 1);
  EXPECT_EQ(h.attribute, gw::kAttrSent);
  EXPECT_EQ(mark.substr(190),
            "Please ignore this message - it contains the High Water Mark "
            "created by\rPallamar Ferrit MS-DOS v0.81\r\r");

  // A second run finds nothing new and appends nothing.
  const std::string batch = b.Batch();
  const RunResult again = b.Run();
  // The second scan counts the new mark too, and with nothing above the mark no Processing line is
  // printed.
  EXPECT_EQ(again.out, kBanner + Scanning(2, "msg/a/") + kNoFilesBC + kEnd);
  EXPECT_EQ(b.Batch(), batch);
}

// ------------------------------------------------------------ gated

TEST(FerritTest, GatedMessageIsSentFromItsOriginAddress) {
  Board b;
  b.Config();
  // With zone 2 listed in GateInfo, the origin address 2:243/100.5 becomes the From domain
  // p5.f100.n243.z2, and a Sender line names the gateway.
  WriteFile(b.Path("msg/a/GateInfo"), "fidonet.org 1 2\r\n");
  Msg m;
  m.text =
      "Hello world\r\r--- Ed\r * Origin: A board (2:243/100.5)\r"
      "SEEN-BY: 243/100\r\r\x01PATH: 243/100\r";
  b.Put("a", 2, m);
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Bodies(b.Batch()),
            std::vector<std::string>{LfLines(
                {"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                 "Message-ID: <ID@bbs>",
                 "From: john.smith@p5.f100.n243.z2.fidonet.org (John Smith)",
                 "Date: Fri, 5 Mar 93 14:22:05 GMT",
                 "Sender: Pallamar@bbs (Pallamar Ferrit)", "Lines: 1", "",
                 "Hello world"})});
  // The tear, origin and SEEN-BY lines stay at the end, without empty lines.
  EXPECT_EQ(MaskIds(b.Get("a", 2)),
            MsgBytes(Sent(m),
                     "Newsgroups: comp.a\rMessage-ID: <ID@bbs>\r"
                     "From: john.smith@p5.f100.n243.z2.fidonet.org "
                     "(John Smith)\rDate: Fri, 5 Mar 93 14:22:05 GMT\r"
                     "Sender: Pallamar@bbs (Pallamar Ferrit)\rLines: 1\r\r"
                     "Hello world\r--- Ed\r * Origin: A board (2:243/100.5)\r"
                     "SEEN-BY: 243/100\r\x01PATH: 243/100\r"));
}

// Each case pairs a GateInfo line with an origin: a zone not listed, a list with no zone, a
// missing GateInfo or no origin address give the local From; an origin without a zone takes the
// first listed zone; a bad zone is logged and the rest of the list still used.
TEST(FerritTest, OriginAddressesAndZoneLists) {
  struct Case {
    std::string gateinfo;
    std::string origin;
    std::string from;
    std::string log;  // extra log records
  } cases[] = {
      {"fidonet.org 1 2", "(3:243/100)", "From: john.smith@bbs (John Smith)",
       ""},
      {"fidonet.org 2 1", "(243/100)",
       "From: john.smith@f100.n243.z2.fidonet.org (John Smith)", ""},
      {"fidonet.org 1 x 2", "(2:243/0)",
       "From: john.smith@f0.n243.z2.fidonet.org (John Smith)",
       LogRecord("!", "Bad Zone number (\"x\") in msg/a/GateInfo")},
      {"fidonet.org 1", "(1:0/100)", "From: john.smith@bbs (John Smith)", ""},
      {"fidonet.org", "(1:2/3)", "From: john.smith@bbs (John Smith)", ""},
      {"", "no address", "From: john.smith@bbs (John Smith)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gateinfo + " " + c.origin);
    Board b;
    b.Config();
    if (!c.gateinfo.empty()) {
      WriteFile(b.Path("msg/a/GateInfo"), c.gateinfo + "\r\n");
    }
    Msg m;
    m.text = "Hi\r--- Ed\r * Origin: Somewhere " + c.origin + "\r";
    b.Put("a", 2, m);
    EXPECT_EQ(b.Run().status, 0);
    const std::string article = Articles(b.Batch()).at(0);
    EXPECT_NE(article.find("\n" + c.from + "\n"), std::string::npos) << article;
    EXPECT_EQ(b.Log(), kBegin + c.log +
                           LogRecord(":", "1 message exported from comp.a") +
                           EndRecord(0));
  }
}

// ------------------------------------------------------------ text

TEST(FerritTest, SubjectControlLinesWrappingAndLineEnds) {
  Board b;
  b.Config();
  Msg m;
  // Repeated reply prefixes in any letter case fold into one "Re: ", giving "Re: Disk".
  m.subject = "RE: re:Disk";
  const std::string a59(59, 'a');
  // Traced through the expected body: the leading empty line and control line go, trailing spaces
  // go, an 80-character line splits at its space, 200 c's are cut at 79, 79 and 42, byte \x8d ends
  // a line, tabs stay, and the high bytes and everything from the mid-line \x01 on are removed.
  m.text = "\r\x01PID: Ed 1\rTrailing   \r" + a59 + " " + std::string(20, 'b') +
           "\r" + std::string(200, 'c') + "\r" + std::string(79, 'd') +
           "\x8dsoft\rtab\there\r8bit\xe9x\x7f\x01MSGID: 1\r\r\r";
  b.Put("a", 2, m);
  EXPECT_EQ(b.Run().status, 0);
  EXPECT_EQ(Bodies(b.Batch()),
            std::vector<std::string>{LfLines(
                {"Path: bbs", "Newsgroups: comp.a", "Subject: Re: Disk",
                 "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
                 "Date: Fri, 5 Mar 93 14:22:05 GMT", "Lines: 10", "",
                 "Trailing", a59, std::string(20, 'b'), std::string(79, 'c'),
                 std::string(79, 'c'), std::string(42, 'c'),
                 std::string(79, 'd'), "soft", "tab\there", "8bitx"})});
}

TEST(FerritTest, BodyOfOnlyControlLinesIsOneEmptyLine) {
  Board b;
  b.Config();
  Msg m;
  // Both control lines go, the last even without a carriage return, leaving an empty body that is
  // sent as one empty line.
  m.text = "\x01MSGID: 1:2/3 1\r\x01PID: x";
  b.Put("a", 2, m);
  EXPECT_EQ(b.Run().status, 0);
  const std::string article = Articles(b.Batch()).at(0);
  // After "Lines: 1" come the end of the line, the empty line closing the header and the one empty
  // body line.
  EXPECT_EQ(article.substr(article.find("Lines:")), "Lines: 1\n\n\n");
}

TEST(FerritTest, SignaturesWithAndWithoutFromLine) {
  Board b;
  // The file names and the spacing of user names vary; sig1.txt exists only in the area directory
  // and SIG2.TXT only in the board directory, and both are used, while the third entry adds
  // nothing to its user's article.
  b.Config({"BEGIN_SIGFILES", "SIG1.TXT   John   Smith", "sig2.txt Jane  Q Doe",
            "SIG3.TXT John Q. Public", "END"});
  // Trailing spaces and tabs are cut ("-- " becomes "--") and the empty and blank lines at the end
  // are dropped.
  WriteFile(b.Path("msg/a/sig1.txt"),
            "-- \r\nJohn\t\t\r\nhttp://x  \r\n\r\n \r\n\r\n");
  // A first line starting "from:" in any case becomes the article's From line, is not part of the
  // signature, and brings a Sender line with it.
  WriteFile(b.Path("SIG2.TXT"), "from:  Jane <jane@example.org>\t\r\nJane\r\n");
  WriteFile(b.Path("SIG3.TXT"), "Never\r\n");
  Msg john;
  b.Put("a", 2, john);
  Msg jane;
  jane.from = "Jane Q. Doe";
  b.Put("a", 3, jane);
  Msg public_;
  public_.from = "John Q. Public";
  b.Put("a", 4, public_);
  EXPECT_EQ(b.Run().status, 0);
  const std::string date = "Date: Fri, 5 Mar 93 14:22:05 GMT";
  EXPECT_EQ(
      Bodies(b.Batch()),
      (std::vector<std::string>{
          LfLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                   "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
                   date, "Lines: 4", "", "Hello world", "--", "John",
                   "http://x"}),
          LfLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                   "Message-ID: <ID@bbs>", "From: Jane <jane@example.org>",
                   date, "Sender: Pallamar@bbs (Pallamar Ferrit)", "Lines: 2",
                   "", "Hello world", "Jane"}),
          LfLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                   "Message-ID: <ID@bbs>",
                   "From: john.q.public@bbs (John Q. Public)", date, "Lines: 1",
                   "", "Hello world"})}));
  // The signature is added to the stored message too, after the body and without the tail of empty
  // lines.
  EXPECT_EQ(MaskIds(b.Get("a", 2)),
            MsgBytes(Sent(john),
                     "Newsgroups: comp.a\rMessage-ID: <ID@bbs>\r"
                     "From: john.smith@bbs (John Smith)\r" +
                         date +
                         "\rLines: 4\r\rHello world\r--\rJohn\r"
                         "http://x\r"));
}

// By default Path is the alias; "!" gives the user's address part, "!!" the alias and user,
// "Gate!" a lowered prefix and user, and a value with text after "!" is used as it stands.
TEST(FerritTest, PathModes) {
  struct Case {
    std::vector<std::string> config;
    std::string path;
  } cases[] = {
      {{}, "Path: bbs"},
      {{"PATHALIAS !"}, "Path: john.smith"},
      {{"PATHALIAS !!"}, "Path: bbs!john.smith"},
      {{"PATHALIAS Gate!"}, "Path: gate!john.smith"},
      {{"PATHALIAS a!b"}, "Path: a!b"},
      {{"PATHALIAS !", "KEEPPATH"}, "Path: john.smith"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Board b;
    b.Config(c.config);
    b.Put("a", 2, Msg());
    EXPECT_EQ(b.Run().status, 0);
    EXPECT_EQ(Articles(b.Batch()).at(0).substr(0, c.path.size() + 1),
              c.path + "\n");
    const bool kept = b.Get("a", 2).find(c.path + "\r") != std::string::npos;
    // Only the KEEPPATH case has two configuration lines, and only then is the Path line kept in
    // the stored message.
    EXPECT_EQ(kept, c.config.size() == 2);
  }
}

// A TZ of PST8PDT moves local time 8 hours to GMT; TIMEOFFSET takes precedence over TZ and is
// added in minutes: 22:22:05 plus 300 gives Sat 03:22:05, labelled EST, and 00:30 minus 60 gives
// the day before at 23:30:00.
TEST(FerritTest, DateLineWithTimeOffsetAndZone) {
  struct Case {
    std::vector<std::string> config;
    std::string tz;
    std::string fido_date;
    std::string date;
  } cases[] = {
      {{}, "", "05 Mar 93  14:22:05", "Date: Fri, 5 Mar 93 14:22:05 GMT"},
      {{},
       "PST8PDT",
       "05 Mar 93  14:22:05",
       "Date: Fri, 5 Mar 93 22:22:05 GMT"},
      {{"TIMEOFFSET 300", "TIMEZONE est"},
       "PST8PDT",
       "05 Mar 93  22:22:05",
       "Date: Sat, 6 Mar 93 03:22:05 EST"},
      {{"TIMEOFFSET -60"},
       "",
       "Fri  5 Mar 93 00:30",
       "Date: Thu, 4 Mar 93 23:30:00 GMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Board b;
    b.Config(c.config);
    Msg m;
    m.date = c.fido_date;
    b.Put("a", 2, m);
    EXPECT_EQ(b.Run({}, {"TZ=" + c.tz}).status, 0);
    EXPECT_NE(Articles(b.Batch()).at(0).find("\n" + c.date + "\n"),
              std::string::npos)
        << b.Batch();
  }
}

// ------------------------------------------------------------ replies

// A tossed article as the tosser writes it: header lines, an empty line,
// the body.
Msg Tossed(const std::string& subject, const std::vector<std::string>& lines) {
  Msg m;
  m.from = "Joe";
  m.subject = subject;
  // The parent is already marked Sent, so it is never exported itself and only its header lines
  // are read.
  m.attribute = gw::kAttrSent;
  m.text.clear();
  for (const std::string& l : lines) m.text += l + "\r";
  m.text += "\rParent body\r";
  return m;
}

// The References value runs on to a continuation line, and Followup-To names a group other than
// the first one listed.
const std::vector<std::string> kParentLines = {
    "Newsgroups: comp.a,comp.b",
    "Subject: Modems",
    "Message-ID: <p1@site>",
    "From: joe@site (Joe)",
    "Date: Thu, 4 Mar 93 10:00:00 GMT",
    "Followup-To: comp.b",
    "References: <r1@x>",
    " <r2@y>"};

// The reply goes to the Followup-To group, its subject comes from the parent, its References join
// the parent's folded list with the parent's Message-ID, and "%R" becomes a banner built from the
// parent's Message-ID, Date and From lines.
TEST(FerritTest, ReplyIsThreadedToItsParent) {
  Board b;
  b.Config();
  b.Put("a", 2, Tossed("Modems", kParentLines));
  Msg reply;
  reply.subject = "Re: re: modems";
  reply.reply_to = 2;
  reply.text = "Hi\r%R\r> quoted\rI agree\r";
  b.Put("a", 3, reply);
  EXPECT_EQ(b.Run().status, 0);
  const std::string banner =
      "In article <p1@site> dated Thu, 4 Mar 93 10:00:00 GMT, joe@site (Joe) "
      "wrote:";
  EXPECT_EQ(Bodies(b.Batch()),
            std::vector<std::string>{LfLines(
                {"Path: bbs", "Newsgroups: comp.b", "Subject: Re: Modems",
                 "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
                 "Date: Fri, 5 Mar 93 14:22:05 GMT",
                 "References: <r1@x> <r2@y> <p1@site>", "Lines: 4", "", "Hi",
                 banner, "> quoted", "I agree"})});
  const std::string text =
      "Newsgroups: comp.b\rMessage-ID: <ID@bbs>\r"
      "From: john.smith@bbs (John Smith)\rDate: Fri, 5 Mar 93 14:22:05 GMT\r"
      "References: <r1@x> <r2@y> <p1@site>\rLines: 4\r\rHi\r" +
      banner + "\r> quoted\rI agree\r";
  EXPECT_EQ(MaskIds(b.Get("a", 3)), MsgBytes(Sent(reply), text));
  // The copy in comp.b's area, reply links cleared.
  gw::StoredMessageHeader copy = Sent(reply);
  // The copy made in comp.b's area keeps the text but clears the reply link, since message 2 means
  // another message there.
  copy.reply_to = 0;
  EXPECT_EQ(MaskIds(b.Get("b", 2)), MsgBytes(copy, text));
}

// Each case lacks a usable parent: no link, a link to the mark, a missing number, a text without
// header lines, a subject that differs, or no Message-ID or Date line.
TEST(FerritTest, RepliesWithoutParent) {
  struct Case {
    std::string name;
    int16_t reply_to;
    std::string parent;  // bytes of 2.msg
  } cases[] = {
      {"reply-to 0", 0, MsgBytes(Tossed("Modems", kParentLines))},
      {"reply-to 1", 1, MsgBytes(Tossed("Modems", kParentLines))},
      {"missing", 9, MsgBytes(Tossed("Modems", kParentLines))},
      {"short", 2, MsgBytes(HeaderOf(Tossed("Modems", {})), "N")},
      {"subject", 2, MsgBytes(Tossed("Modems and more", kParentLines))},
      {"no id", 2,
       MsgBytes(Tossed("Modems", {"Newsgroups: comp.b", "Subject: Modems",
                                  "From: joe@site (Joe)",
                                  "Date: Thu, 4 Mar 93 10:00:00 GMT"}))},
      {"no date", 2,
       MsgBytes(Tossed("Modems",
                       {"Newsgroups: comp.b", "Subject: Modems",
                        "From: joe@site (Joe)", "Message-ID: <p1@site>"}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.Config();
    WriteFile(b.Path("msg/a/2.msg"), c.parent);
    Msg reply;
    reply.subject = "Re: MODEMS";
    reply.reply_to = c.reply_to;
    reply.text = "Hi\r%r\rI agree\r";
    b.Put("a", 3, reply);
    EXPECT_EQ(b.Run().status, 0);
    EXPECT_EQ(Bodies(b.Batch()),
              std::vector<std::string>{LfLines(
                  {"Path: bbs", "Newsgroups: comp.a", "Subject: Re: MODEMS",
                   "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
                   "Date: Fri, 5 Mar 93 14:22:05 GMT", "Lines: 2", "", "Hi",
                   "I agree"})});
    // The lowercase "%r" line is removed from the stored message as well, and with no parent
    // nothing is copied into comp.b's area.
    EXPECT_NE(b.Get("a", 3).find("\r\rHi\rI agree\r"), std::string::npos);
    EXPECT_EQ(ListDir(b.Path("msg/b")), std::vector<std::string>{});
  }
}

// ------------------------------------------------------------ selection

TEST(FerritTest, SelectionRules) {
  Board b;
  b.Config();
  // A message with no text at all is reported as a null message and left as it is.
  WriteFile(b.Path("msg/a/2.msg"), MsgBytes(HeaderOf(Msg()), ""));
  Msg sent;
  sent.attribute = gw::kAttrSent;
  b.Put("a", 3, sent);
  Msg long_msg;
  // Header and text make 190 + 12098 = 12289 bytes, one over the limit, so message 4 is reported
  // and left; message 5 at exactly 12288 goes out.
  long_msg.text = std::string(12289 - 190 - 1, 'x') + "\r";
  b.Put("a", 4, long_msg);
  Msg limit;
  limit.text = std::string(12288 - 190 - 1, 'y') + "\r";
  b.Put("a", 5, limit);
  Msg no_author;
  // A sender of "(!)" leaves the message untouched without any report.
  no_author.from = "(!)";
  b.Put("a", 6, no_author);
  Msg one_byte;
  // A one-byte text without a carriage return still goes out.
  one_byte.text = "z";
  b.Put("a", 7, one_byte);
  b.Put("a", 9, Msg());
  const std::vector<int> untouched = {2, 3, 4, 6};
  std::vector<std::string> before;
  for (int n : untouched) before.push_back(b.Get("a", n));

  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  // Processing runs from 2 to the highest number 9 though 8 is absent; only the exported messages
  // 5, 7 and 9 print progress, and 3 and 6 pass silently.
  EXPECT_EQ(r.out, kBanner + Scanning(7, "msg/a/") + Processing(2, 9) +
                       "2.msg is a null message\r\n"
                       "Msg 4 in comp.a is too long (12289)\r\n" +
                       Progress(5) + Progress(7) + Progress(9) + kNoFilesBC +
                       kEnd);
  EXPECT_EQ(b.Log(), kBegin +
                         LogRecord("!", "Msg 4 in comp.a is too long (12289)") +
                         LogRecord(":", "3 messages exported from comp.a") +
                         EndRecord(0));
  EXPECT_EQ(Articles(b.Batch()).size(), 3u);
  for (size_t i = 0; i < untouched.size(); ++i) {
    EXPECT_EQ(b.Get("a", untouched[i]), before[i]) << untouched[i];
  }
  // Slot 0 moves to 9, the highest number processed, even though messages 4 and 6 stay unsent.
  EXPECT_EQ(Word(b.Get("a", 1), 184), 9);
}

// ------------------------------------------------------------ marks

TEST(FerritTest, HighWaterMarkInEitherSlot) {
  struct Case {
    std::string name;
    std::vector<std::string> config;
    std::string mark;
    std::string processing;
    size_t exported;
    int16_t slot0, slot1;
  } cases[] = {
      {"slot 0", {}, Mark(3, 77), Processing(4, 4), 1, 4, 77},
      {"slot 1", {"ALTHIWATER"}, Mark(77, 3), Processing(4, 4), 1, 77, 4},
      {"above highest", {}, Mark(9, 9), "", 0, 4, 9},
      {"moved back", {}, Mark(1, 1), Processing(2, 4), 1, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.Config(c.config);
    WriteFile(b.Path("msg/a/1.msg"), c.mark);
    Msg sent;
    sent.attribute = gw::kAttrSent;
    b.Put("a", 2, sent);
    b.Put("a", 3, sent);
    b.Put("a", 4, Msg());
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 0);
    std::string progress = c.exported ? Progress(4) : "";
    EXPECT_EQ(r.out, kBanner + Scanning(4, "msg/a/") + c.processing + progress +
                         kNoFilesBC + kEnd);
    // When nothing is exported the batch file is never created.
    EXPECT_EQ(Exists(b.Path("out.bat")) ? Articles(b.Batch()).size() : 0,
              c.exported);
    const std::string mark = b.Get("a", 1);
    EXPECT_EQ(Word(mark, 184), c.slot0);
    EXPECT_EQ(Word(mark, 188), c.slot1);
    // An existing mark keeps its text; only the slot words change.
    EXPECT_EQ(mark.substr(190), c.mark.substr(190));
  }
}

TEST(FerritTest, AreasWithoutMessagesAndBadPaths) {
  Board b;
  // comp.x names no directory and comp.y a path under a file; both are reported on the console and
  // in the log, yet the run ends with status 0.
  b.groups = {"BEGIN_NEWSGROUPS", "comp.a msg/a",        "comp.b msg/b",
              "comp.x nowhere/x", "comp.y ferrit.cfg/y", "END"};
  b.Config();
  // An area with only the mark and a non-message file reports that no messages were found and
  // leaves the mark as written.
  WriteFile(b.Path("msg/a/1.msg"), Mark(5));
  WriteFile(b.Path("msg/a/readme.txt"), "not a message");
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "No messages found in msg/a/\r\n" +
                       "No *.MSG files found in msg/b/\r\n" +
                       "Invalid message path nowhere/x/\r\n" +
                       "Invalid message path ferrit.cfg/y/\r\n" + kEnd);
  EXPECT_EQ(b.Log(), kBegin +
                         LogRecord("!", "Invalid message path nowhere/x/") +
                         LogRecord("!", "Invalid message path ferrit.cfg/y/") +
                         EndRecord(0));
  EXPECT_EQ(b.Get("a", 1), Mark(5));
  // An area with no message files gets no mark written into it.
  EXPECT_EQ(ListDir(b.Path("msg/b")), std::vector<std::string>{});
  EXPECT_FALSE(Exists(b.Path("out.bat")));
}

TEST(FerritTest, GapsInTheNumberingAreSkipped) {
  Board b;
  b.Config();
  WriteFile(b.Path("msg/a/1.msg"), Mark(1));
  b.Put("a", 2, Msg());
  b.Put("a", 3, Msg());
  b.Put("a", 7, Msg());
  const RunResult r = b.Run();
  // The gap between 3 and 7 is passed over, and the mark ends at 7.
  EXPECT_EQ(r.out, kBanner + Scanning(4, "msg/a/") + Processing(2, 7) +
                       Progress(2) + Progress(3) + Progress(7) + kNoFilesBC +
                       kEnd);
  EXPECT_EQ(Word(b.Get("a", 1), 184), 7);
}

// ------------------------------------------------------------ copies

TEST(FerritTest, CrosspostIsCopiedIntoTheOtherAreas) {
  Board b;
  b.Config();
  std::vector<std::string> parent = kParentLines;
  // The list is split at commas with spaces ignored; comp.x is not configured and gets no copy,
  // while comp.b and comp.c each get one.
  parent[0] = "Newsgroups: comp.a, comp.b,comp.x , comp.c";
  // Without Followup-To the reply goes to the parent's full Newsgroups list.
  parent.erase(parent.begin() + 5);  // no Followup-To
  b.Put("a", 2, Tossed("Modems", parent));
  Msg tossed = Tossed("Other", {"Newsgroups: comp.b"});
  b.Put("b", 2, tossed);
  // A directory named 3.msg takes number 3, so comp.b's copy becomes 4.msg and its mark holds 4.
  MakeDirs(b.Path("msg/b/3.msg"));  // a taken number
  Msg reply;
  reply.subject = "Modems";
  reply.reply_to = 2;
  // next_reply is set so the check below can show that copies clear both reply links.
  reply.next_reply = 5;
  b.Put("a", 3, reply);
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  // comp.b and comp.c were scanned by the copies: their lines show the
  // count of the most recent scan (comp.c's, none).
  EXPECT_EQ(r.out, kBanner + Scanning(2, "msg/a/") + Processing(2, 3) +
                       Progress(3) + Scanning(0, "msg/b/") + Processing(2, 4) +
                       Scanning(0, "msg/c/") + Processing(2, 2) + kEnd);
  // The stored reply starts with the parent's Newsgroups line kept as written, spaces and the
  // unconfigured comp.x included.
  const std::string text = MaskIds(b.Get("a", 3)).substr(190);
  EXPECT_EQ(text.find("Newsgroups: comp.a, comp.b,comp.x , comp.c\r"), 0u);
  gw::StoredMessageHeader copy = Sent(reply);
  copy.reply_to = 0;
  copy.next_reply = 0;
  EXPECT_EQ(MaskIds(b.Get("b", 4)), MsgBytes(copy, text));
  EXPECT_EQ(MaskIds(b.Get("c", 2)), MsgBytes(copy, text));
  EXPECT_EQ(b.Get("b", 2), MsgBytes(tossed));
  EXPECT_EQ(Word(b.Get("b", 1), 184), 4);
  EXPECT_EQ(Word(b.Get("c", 1), 184), 2);
  // However many areas get copies, the batch holds one article.
  EXPECT_EQ(Articles(b.Batch()).size(), 1u);
}

TEST(FerritTest, GatedCopiesLeaveTheTailBehind) {
  Board b;
  b.Config();
  WriteFile(b.Path("msg/a/GateInfo"), "fidonet.org 2\r\n");
  b.Put("a", 2,
        Tossed("Modems",
               {"Newsgroups: comp.a,comp.b", "Message-ID: <p1@site>",
                "From: joe@site (Joe)", "Date: Thu, 4 Mar 93 10:00:00 GMT"}));
  Msg reply;
  reply.subject = "Re: Modems";
  reply.reply_to = 2;
  reply.text = "Yes\r--- Ed\r * Origin: There (2:5/6)\r";
  b.Put("a", 3, reply);
  EXPECT_EQ(b.Run().status, 0);
  const std::string rewritten = b.Get("a", 3);
  const std::string tail = "--- Ed\r * Origin: There (2:5/6)\r";
  // The message in its own area keeps the tear and origin lines at the end of its text.
  ASSERT_EQ(rewritten.substr(rewritten.size() - tail.size()), tail);
  const std::string copy = b.Get("b", 2);
  // The copy in comp.b holds the same text minus that tail.
  EXPECT_EQ(copy.substr(190),
            rewritten.substr(190, rewritten.size() - 190 - tail.size()));
}

// ------------------------------------------------------------ KA9Q

TEST(FerritTest, Ka9qQueueJobs) {
  Board b;
  // The mail host and news address are lowered in the .WRK files, and Jane's signature supplies
  // the sender in hers.
  b.Config({"KA9Q spool", "KA9QMAILOUT Mail.Host", "KA9QNEWSOUT News@Gate",
            "BEGIN_SIGFILES", "SIG.TXT Jane Doe", "END"});
  MakeDirs(b.Path("spool"));
  // Starting from 41, number 42 is passed over since 42.TXT holds text, the empty 43.txt is
  // written under its existing name, and the sequence file ends at 44, the last job written.
  WriteFile(b.Path("spool/sequence.seq"), "41\r\n");
  WriteFile(b.Path("spool/42.TXT"), "busy");
  WriteFile(b.Path("spool/43.txt"), "");
  WriteFile(b.Path("SIG.TXT"), "From: Jane <jane@example.org>\r\n-- \r\n");
  b.Put("a", 2, Msg());
  Msg jane;
  jane.from = "Jane Doe";
  b.Put("a", 3, jane);
  EXPECT_EQ(b.Run().status, 0);
  EXPECT_EQ(ListDir(b.Path("spool")),
            (std::vector<std::string>{"42.TXT", "43.WRK", "43.txt", "44.TXT",
                                      "44.WRK", "FERRIT.MID", "sequence.seq"}));
  const std::string date = "Date: Fri, 5 Mar 93 14:22:05 GMT";
  EXPECT_EQ(
      MaskIds(ReadFile(b.Path("spool/43.txt"))),
      DosLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                "Message-ID: <ID@bbs>", "From: john.smith@bbs (John Smith)",
                date, "Lines: 1", "", "Hello world"}));
  // Each .WRK holds the mail host, the sender address and the news address, one per line.
  EXPECT_EQ(ReadFile(b.Path("spool/43.WRK")),
            DosLines({"mail.host", "john.smith@bbs", "news@gate"}));
  EXPECT_EQ(MaskIds(ReadFile(b.Path("spool/44.TXT"))),
            DosLines({"Path: bbs", "Newsgroups: comp.a", "Subject: Hello",
                      "Message-ID: <ID@bbs>", "From: Jane <jane@example.org>",
                      date, "Sender: Pallamar@bbs (Pallamar Ferrit)",
                      "Lines: 2", "", "Hello world", "--"}));
  EXPECT_EQ(ReadFile(b.Path("spool/44.WRK")),
            DosLines({"mail.host", "Jane <jane@example.org>", "news@gate"}));
  EXPECT_EQ(ReadFile(b.Path("spool/sequence.seq")), "44\r\n");
  // In queue mode no batch file is written.
  EXPECT_FALSE(Exists(b.Path("out.bat")));
}

// Without a sequence file numbering starts at 1 and SEQUENCE.SEQ is created holding that number.
TEST(FerritTest, Ka9qQueueWithoutSequenceFile) {
  Board b;
  b.Config({"KA9Q spool/", "KA9QMAILOUT host", "KA9QNEWSOUT news@gate"});
  MakeDirs(b.Path("spool"));
  b.Put("a", 2, Msg());
  EXPECT_EQ(b.Run().status, 0);
  EXPECT_EQ(ListDir(b.Path("spool")),
            (std::vector<std::string>{"1.TXT", "1.WRK", "FERRIT.MID",
                                      "SEQUENCE.SEQ"}));
  EXPECT_EQ(ReadFile(b.Path("spool/SEQUENCE.SEQ")), "1\r\n");
}

// ------------------------------------------------------------ batch file

TEST(FerritTest, BatchIsAppendedToAndNoRnewsLeavesOutBatchLines) {
  // NORNEWS leaves out the "#! rnews" lines, so the batch is compared raw rather than through
  // Articles.
  Board b;
  b.Config({"NORNEWS"});
  // Existing content is kept and the new article follows it.
  WriteFile(b.Path("out.bat"), "earlier\n");
  b.Put("a", 2, Msg());
  EXPECT_EQ(b.Run().status, 0);
  EXPECT_EQ(MaskIds(b.Batch()),
            "earlier\n" + LfLines({"Path: bbs", "Newsgroups: comp.a",
                                   "Subject: Hello", "Message-ID: <ID@bbs>",
                                   "From: john.smith@bbs (John Smith)",
                                   "Date: Fri, 5 Mar 93 14:22:05 GMT",
                                   "Lines: 1", "", "Hello world"}));
}

// Each case exits with status 3; the message and the mark stay as they were, FERRIT.JNL is not
// left behind, and the area holds no new files.
TEST(FerritTest, OutputThatCannotBeWrittenLeavesTheMessageAndMark) {
  // A batch that cannot be opened stops the run at the first article; one
  // that cannot be written, when the group of articles goes out (here at
  // the end of the run), and the group is taken back.
  struct Case {
    std::string outfile;
    std::string message;
    std::string walked;
  } cases[] = {
      {"/dev/full", "(Err = 61) Error writing output file /dev/full",
       Progress(2) + kNoFilesBC},
      {"ferrit.cfg/out.bat",
       "(Err = 76) Can't open output file ferrit.cfg/out.bat", ""},
      {"", "(Err = 64) Can't open output file ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outfile);
    Board b;
    b.Config(c.outfile.empty()
                 ? std::vector<std::string>{}
                 : std::vector<std::string>{"OUTFILE " + c.outfile});
    if (c.outfile.empty()) {
      std::string cfg = ReadFile(b.Path("Ferrit.Cfg"));
      // 17 is the length of "OUTFILE out.bat\r\n", 15 characters and the line end, so the
      // configuration is left with no OUTFILE line at all.
      cfg.erase(cfg.find("OUTFILE out.bat\r\n"), 17);
      WriteFile(b.Path("Ferrit.Cfg"), cfg);
    }
    WriteFile(b.Path("msg/a/1.msg"), Mark(1));
    b.Put("a", 2, Msg());
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, kBanner + Scanning(2, "msg/a/") + Processing(2, 2) +
                         c.walked + "\r\n" + c.message + "\r\n" + kEnd);
    EXPECT_EQ(b.Log(), kBegin + LogRecord("!", c.message) + EndRecord(3));
    EXPECT_FALSE(Exists(b.Path("FERRIT.JNL")));
    EXPECT_EQ(b.Get("a", 2), MsgBytes(Msg()));
    EXPECT_EQ(b.Get("a", 1), Mark(1));
    EXPECT_EQ(ListDir(b.Path("msg/a")),
              (std::vector<std::string>{"1.msg", "2.msg"}));
  }
}

TEST(FerritTest, LogInTheBatchIsRefused) {
  // Both runs refuse the configuration with status 1, once with no batch before the run and once
  // with a whole article already in it.
  for (const std::string& earlier :
       {std::string(), std::string("#! rnews 2\na\n")}) {
    Board b;
    // "./OUT.BAT" leads to the same file as "out.bat", so the log would be written into the batch.
    b.Config({"LOGFILE ./OUT.BAT"});
    if (!earlier.empty()) WriteFile(b.Path("out.bat"), earlier);
    b.Put("a", 2, Msg());
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner +
                         "\r\nLOGFILE and OUTFILE name the same file in "
                         "Ferrit.Cfg\r\n" +
                         kEnd);
    // Records the refused run wrote into the batch are taken out: a batch that did not exist
    // before is deleted, and an earlier one is cut back to its old length.
    EXPECT_EQ(Exists(b.Path("out.bat")), !earlier.empty());
    if (!earlier.empty()) {
      EXPECT_EQ(b.Batch(), earlier);
    }
    EXPECT_EQ(b.Get("a", 2), MsgBytes(Msg()));
  }
}

TEST(FerritTest, CutBatchIsRepairedBeforeTheRunAppends) {
  Board b;
  b.Config();
  const std::string whole = "#! rnews 3\nab\n";
  // The second article's line promises 90 bytes but only 8 follow, so the cut part is "#! rnews
  // 90\nPath: x\n", 12 + 8 = 20 bytes.
  WriteFile(b.Path("out.bat"), whole + "#! rnews 90\nPath: x\n");
  b.Put("a", 2, Msg());
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  const std::string message =
      "Removed 20 bytes after the last complete article of out.bat";
  // The repair is reported once processing starts, before the first progress line.
  EXPECT_EQ(r.out, kBanner + Scanning(1, "msg/a/") + Processing(2, 2) + "\r\n" +
                       message + "\r\n" + Progress(2) + kNoFilesBC + kEnd);
  EXPECT_EQ(b.Log(), kBegin + LogRecord("!", message) +
                         LogRecord(":", "1 message exported from comp.a") +
                         EndRecord(0));
  const std::vector<std::string> articles = Articles(b.Batch());
  ASSERT_EQ(articles.size(), 2u);
  // The whole article survives the repair, and the new one is appended right after it.
  EXPECT_EQ(articles[0], "ab\n");
}

// Other tools number messages up to 65535; such numbers cannot be marked.
// The area is reported, and what lies below them goes out.
TEST(FerritTest, MessagesNumberedAbove32767AreReported) {
  Board b;
  b.Config();
  b.Put("a", 2, Msg());
  b.Put("a", 65535, Msg());
  const std::string report =
      "Messages numbered above 32767 in msg/a/ cannot be exported";
  // The report comes before the scan on every run; the second run finds nothing new, so it prints
  // no Processing line and the mark stays at 2.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + report + "\r\n" + Scanning(run + 2, "msg/a/") +
                         (run == 0 ? Processing(2, 2) + Progress(2) : "") +
                         kNoFilesBC + kEnd);
    EXPECT_EQ(Word(b.Get("a", 1), 184), 2);
  }
  EXPECT_EQ(Articles(b.Batch()).size(), 1u);
  // A later message below the limit still goes out and moves the mark to 3.
  b.Put("a", 3, Msg());
  EXPECT_EQ(b.Run().status, 0);
  EXPECT_EQ(Articles(b.Batch()).size(), 2u);
  EXPECT_EQ(Word(b.Get("a", 1), 184), 3);
}

TEST(FerritTest, DosPathsThroughDriveVariable) {
  Board b;
  b.groups = {"BEGIN_NEWSGROUPS", "comp.a C:\\MSG\\A", "END"};
  b.Config({"KA9Q c:\\Spool", "KA9QMAILOUT host", "KA9QNEWSOUT news@gate"});
  MakeDirs(b.Path("Spool"));
  b.Put("a", 2, Msg());
  // DOSDRIVE_C maps the drive to the board directory, so both the area path and the queue
  // directory, written with backslashes, resolve inside it.
  const RunResult r = b.Run({}, {"DOSDRIVE_C=" + b.dir.path});
  EXPECT_EQ(r.status, 0);
  // The console shows the area path lowered, and only comp.a is configured, so no other area is
  // reported.
  EXPECT_EQ(r.out, kBanner + Scanning(1, "c:\\msg\\a\\") + Processing(2, 2) +
                       Progress(2) + kEnd);
  EXPECT_EQ(ListDir(b.Path("Spool")),
            (std::vector<std::string>{"1.TXT", "1.WRK", "FERRIT.MID",
                                      "SEQUENCE.SEQ"}));
  EXPECT_EQ(Word(b.Get("a", 1), 184), 2);
}

// ------------------------------------------------------------ start-up

TEST(FerritTest, ListFileSelectsNewsgroups) {
  Board b;
  b.Config();
  // The list names are trimmed and matched without letter case, so only comp.b and comp.c are
  // scanned.
  WriteFile(b.Path("groups.lst"), "  COMP.B \r\ncomp.c\r\n");
  const RunResult r = b.Run({"-Fgroups.lst"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kNoFilesBC + kEnd);
}

TEST(FerritTest, ListFileNamingNoConfiguredGroup) {
  Board b;
  b.Config();
  WriteFile(b.Path("groups.lst"), "comp.z\r\n");
  // "/f" also gives a list file; when no configured group matches it, nothing is scanned and the
  // log holds only the Begin and End records.
  const RunResult r = b.Run({"/fgroups.lst"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kEnd);
  EXPECT_EQ(b.Log(), kBegin + EndRecord(0));
}

TEST(FerritTest, MissingListFileEndsTheRunAtOnce) {
  Board b;
  b.Config();
  b.Put("a", 2, Msg());
  const RunResult r = b.Run({"-Fnone.lst"});
  EXPECT_EQ(r.status, 0);
  // The run ends right after the banner, with status 0, no log file and the message untouched.
  EXPECT_EQ(r.out, kBanner);
  EXPECT_FALSE(Exists(b.Path("log")));
  EXPECT_EQ(b.Get("a", 2), MsgBytes(Msg()));
}

TEST(FerritTest, ListFileThatCannotBeOpened) {
  Board b;
  b.Config();
  MakeDirs(b.Path("lists"));
  // The name that cannot be opened is shown in capitals and all groups are scanned; the later
  // "-fnone" does not end the run, so only the first list option counts.
  const RunResult r = b.Run({"-flists", "-fnone"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "\r\n(Err = 75) Can't open file LISTS\r\n" +
                       "No *.MSG files found in msg/a/\r\n" + kNoFilesBC +
                       kEnd);
}

TEST(FerritTest, FirstConfigurationNameOnTheCommandLineCounts) {
  Board b;
  b.Config();
  WriteFile(b.Path("other.cfg"), ReadFile(b.Path("Ferrit.Cfg")));
  // The second configuration name, which does not exist, is ignored.
  const RunResult r = b.Run({"other.cfg", "missing.cfg"});
  EXPECT_EQ(r.status, 0);
  // An absolute configuration path is accepted too.
  const RunResult absolute = b.Run({b.Path("other.cfg")});
  EXPECT_EQ(absolute.status, 0);
}

TEST(FerritTest, ConfigurationWarnings) {
  struct Case {
    std::vector<std::string> lines;
    std::string warning;
  } cases[] = {
      {{"MAXLENGTH 8191"}, "Invalid Max Message Length in Ferrit.Cfg"},
      {{"MONTHSTRING JanFebMarAprMayJunJulAugSepOctNovDe"},
       "Invalid MonthString format in Ferrit.Cfg"},
      {{"TIMEOFFSET 1441"}, "Invalid Time Zone Offset in Ferrit.Cfg"},
      {{"BOGUS 1"}, "Bad config file line: BOGUS 1"},
      {{" ALIAS x"}, "Bad config file line:  ALIAS x"},
      {{"ALIAS"}, "Missing value in Ferrit.Cfg: ALIAS"},
      {{"BEGIN_SIGFILES", "ONLYONE", "SIG.TXT a b", "END"},
       "Invalid # parms-Sigfiles line: ONLYONE"},
  };
  // Each warning is printed after an empty line and logged, and the run goes on with status 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    Board b;
    b.Config(c.lines);
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + "\r\n" + c.warning + "\r\n" +
                         "No *.MSG files found in msg/a/\r\n" + kNoFilesBC +
                         kEnd);
    EXPECT_EQ(b.Log(), kBegin + LogRecord("!", c.warning) + EndRecord(0));
  }
}

TEST(FerritTest, NewsgroupBlockLinesAndAcceptedValues) {
  Board b;
  b.groups = {"BEGIN_NEWSGROUPS", "comp.a msg/a extra", "",
              ";comment",         "\tComp.B   MSG/B  ", "end"};
  b.Config(
      {"MAXLENGTH 16384", "MONTHSTRING JanFebMarAprMayJunJulAugSepOctNovDex"});
  Msg m;
  // 190 header bytes, 16193 x's and the carriage return make 16384, exactly the raised MAXLENGTH,
  // so the message goes out.
  m.text = std::string(16384 - 191, 'x') + "\r";
  b.Put("b", 2, m);
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner +
                       "\r\nInvalid # parms-Newsgroups line: comp.a msg/a "
                       "extra\r\n"
                       "\r\nInvalid # parms-Newsgroups line: \r\n"
                       "\r\nInvalid # parms-Newsgroups line: ;comment\r\n" +
                       Scanning(1, "msg/b/") + Processing(2, 2) + Progress(2) +
                       kEnd);
  EXPECT_EQ(Articles(b.Batch()).size(), 1u);
}

// Each case ends the run with status 1 before any area is walked: no ALIAS, a queue without a news
// address, a block with no valid line, or a second SIGFILES block.
TEST(FerritTest, FatalStartUps) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;  // the whole configuration
    std::string console;             // after the banner
    std::string log;                 // after the Begin record
  } cases[] = {
      {"no alias",
       {"LOGFILE log", "FROMALIAS bbs"},
       "\r\nAlias not found in config file Ferrit.Cfg\r\n",
       LogRecord("!", "Alias not found in config file Ferrit.Cfg")},
      {"no KA9Q address",
       {"LOGFILE log", "KA9Q spool", "KA9QMAILOUT host"},
       "\r\nKA9Q Mail or News address not defined\r\n",
       LogRecord("!", "KA9Q Mail or News address not defined")},
      {"only bad block lines",
       {"LOGFILE log", "ALIAS bbs", "BEGIN_NEWSGROUPS", "comp.a", "END"},
       "\r\nInvalid # parms-Newsgroups line: comp.a\r\n"
       "\r\n(Err = 9) Too many newsgroups in config file Ferrit.Cfg?\r\n",
       LogRecord("!", "Invalid # parms-Newsgroups line: comp.a") +
           LogRecord("!",
                     "(Err = 9) Too many newsgroups in config file "
                     "Ferrit.Cfg?")},
      {"second block",
       {"LOGFILE log", "ALIAS bbs", "BEGIN_SIGFILES", "A.TXT a", "END",
        "BEGIN_SIGFILES", "B.TXT b", "END"},
       "\r\n(Err = 10) Too many newsgroups in config file Ferrit.Cfg?\r\n",
       LogRecord("!",
                 "(Err = 10) Too many newsgroups in config file "
                 "Ferrit.Cfg?")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    WriteFile(b.Path("Ferrit.Cfg"), DosLines(c.lines));
    const RunResult r = b.Run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner + c.console + kEnd);
    EXPECT_EQ(b.Log(), kBegin + c.log + EndRecord(1));
  }
}

TEST(FerritTest, MissingConfiguration) {
  Board b;
  const RunResult r = b.Run();
  EXPECT_EQ(r.status, 1);
  // With no configuration the default name is shown; a relative name given on the command line is
  // shown in capitals.
  EXPECT_EQ(r.out, kBanner +
                       "\r\n(Err = 53) Unable to open configuration file "
                       "Ferrit.Cfg\r\n" +
                       kEnd);
  const RunResult named = b.Run({"my.cfg"});
  EXPECT_EQ(named.out, kBanner +
                           "\r\n(Err = 53) Unable to open configuration file "
                           "MY.CFG\r\n" +
                           kEnd);
  // A Linux path is shown as typed.
  const std::string path = b.Path("No/Such.Cfg");
  EXPECT_EQ(b.Run({path}).out,
            kBanner + "\r\n(Err = 76) Unable to open configuration file " +
                path + "\r\n" + kEnd);
}

}  // namespace
}  // namespace testing_support
