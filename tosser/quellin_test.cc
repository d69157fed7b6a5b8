// Black-box runs of the built quellin in temporary boards.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// Console text that starts every run in these tests: two empty lines, the program name and
// version, then one more empty line, each ended by CR LF as the console writes it.
const std::string kBanner = "\r\n\r\nPallamar Quellin MS-DOS v0.83\r\n\r\n";
// Console text that closes a run that processed at least one file without QUIET, after its last
// "Deleting inbound file" line.
const std::string kFinished = "\r\nFinished!\r\n\r\n\r\n";
// Console tail of a QUIET run, or of a run that ended on an error: two CR LF pairs with nothing
// between them.
const std::string kEnd = "\r\n\r\n";
// Twelve spaces that start the per-article console lines, such as "Tossing message to" and the
// duplicate notice.
const std::string kIndent = "            ";
// Console line for an article whose Path holds the ALIAS as one whole element, which in these
// tests is "mysys".
const std::string kDuplicate =
    kIndent + "Duplicate message discarded (we are already in Path line)!\r\n";

// Builds one expected log record with the program tag, a flag and the message. The tests use "+"
// for begin, end and notes, ":" for progress and "!" for errors. It is masked the same way Log()
// masks dates, so the two can be compared directly.
std::string LogRecord(const std::string& flag, const std::string& message) {
  return MaskedLogRecord("QUELLIN", flag, message);
}
// First record of every log file these runs write.
const std::string kBegin = LogRecord("+", "Begin version 0.83");

// Cuts or fills `s` to exactly `n` bytes. The default fill is NUL, which matches how SetField pads
// a stored header's text fields: Pad("ab", 4) gives "ab\0\0", and Pad(x, 36, ' ') gives a field
// made all of spaces.
std::string Pad(std::string s, size_t n, char c = '\0') {
  s.resize(n, c);
  return s;
}

// Zone, net, node and point of a message header, each a 16-bit value like the header fields they
// are copied into.
struct Address {
  int16_t zone, net, node, point;
};

// The bytes of a stored message: the header fields as given (text fields
// padded with NUL bytes unless given whole), then the text.
struct Message {
  // The defaults are what an article without From, Subject or Date produces: these fields are
  // filled whole with spaces, not NUL-padded.
  std::string from = Pad("", 36, ' ');
  // News messages go to "All"; only the mail tests set another recipient.
  std::string to = "All";
  std::string subject = Pad("", 72, ' ');
  std::string date = Pad("", 20, ' ');
  // Both default to 1:234/5, the ADDRESS line that Board::Config writes.
  Address orig{1, 234, 5, 0};
  Address dest{1, 234, 5, 0};
  // Attribute of tossed news. The mail tests replace it with the configured MAILATTRIB, or with 0
  // when there is none.
  int16_t attribute = 8;
  std::string text;
  // Encodes the header fields into their stored layout, then appends the text as given with
  // nothing added. Each comparison with a file is therefore byte for byte, header and text
  // together.
  std::string Bytes() const {
    gw::StoredMessageHeader h;
    gw::SetField(&h.from_name, from);
    gw::SetField(&h.to_name, to);
    gw::SetField(&h.subject, subject);
    gw::SetField(&h.date_time, date);
    h.orig_zone = orig.zone;
    h.orig_net = orig.net;
    h.orig_node = orig.node;
    h.orig_point = orig.point;
    h.dest_zone = dest.zone;
    h.dest_net = dest.net;
    h.dest_node = dest.node;
    h.dest_point = dest.point;
    h.attribute = attribute;
    std::string bytes;
    // The encoded header takes the first 190 bytes, which is why the high-water-mark check reads
    // the text from substr(190).
    h.EncodeTo(&bytes);
    return bytes + text;
  }
};

// Message text: lines each ended by CR.
std::string Text(const std::vector<std::string>& lines) {
  // Stored message text ends its lines with a bare CR, unlike the CR LF configuration file and
  // console.
  return JoinLines(lines, "\r");
}

// Newsgroups block used by most boards. The mixed-case group name and the words after its
// directory check that both are accepted and compared without case. The tab separator and the
// lower-case "end" are accepted as well.
const std::vector<std::string> kAreas = {
    "BEGIN_NEWSGROUPS",
    "Comp.Lang.C  msg/clang  further words",
    "comp.foo\tmsg/foo",
    "end",
};

// A board: a temporary directory with in/, the area directories msg/clang,
// msg/foo, net and bad, a configuration and the log file "log".
struct Board {
  // Removed with its contents when the Board goes out of scope.
  TempDir dir;
  // Modification time given to the next inbound file. It is raised by one for each file, so files
  // written in order get strictly increasing times and the tosser reads them in that order.
  long long mtime = 1700000000;
  // Creates the inbound directory, the two news areas, the netmail area and the bad-messages area.
  // No area has a high-water mark until a run writes one.
  Board() {
    for (const char* d : {"in", "msg/clang", "msg/foo", "net", "bad"}) {
      MakeDirs(dir / d);
    }
  }
  // The usual settings, then `extra`, then the blocks.
  void Config(const std::vector<std::string>& extra = {},
              const std::vector<std::string>& blocks = kAreas) {
    // ALIAS mysys is the site name that the duplicate tests look for in Path lines. MAILPATH net
    // is the netmail area, and INFILES picks every file in in/.
    std::vector<std::string> lines = {"LOGFILE log", "ADDRESS 1:234/5",
                                      "ALIAS mysys", "INFILES in/*.*",
                                      "MAILPATH net"};
    // `extra` comes after the usual settings and before the blocks, so a test can override a
    // setting by repeating its keyword (ADDRESS, MAILPATH).
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.insert(lines.end(), blocks.begin(), blocks.end());
    // Written with CR LF line ends, as a DOS editor would write it.
    WriteFile(dir / "Quellin.Cfg", JoinLines(lines, "\r\n"));
  }
  // Inbound files arrive one second apart, in the order given.
  void Inbound(const std::string& name, const std::string& bytes) {
    WriteFile(dir / ("in/" + name), bytes);
    // Overwrites the time that WriteFile just set, so the order of files does not depend on how
    // fast the test runs.
    SetMTime(dir / ("in/" + name), mtime++);
  }
  // Runs the built tosser in the board directory with no arguments, so it reads Quellin.Cfg from
  // there.
  RunResult Run(const std::vector<std::string>& env = {}) {
    std::vector<std::string> e = env;
    // Only the first entry is looked at: TZ=UTC is added unless the caller's first variable sets
    // TZ. For example, Run({"DOSDRIVE_C="}) still runs under UTC, while Run({"TZ=EST5EDT"}) does
    // not.
    if (e.empty() || e[0].rfind("TZ=", 0) != 0) e.push_back("TZ=UTC");
    return RunBuilt("quellin", {}, dir.path, e);
  }
  // A run that may write files of at most `bytes` bytes: the signal that
  // would end it is ignored, so a write past the limit fails with "file too
  // large", which counts as a full disk.
  RunResult RunWithFileSizeLimit(rlim_t bytes) {
    // The old limits are saved so both the soft limit and the signal handler can be put back after
    // the run.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit is lowered, so restoring it afterwards is allowed without privileges.
    small.rlim_cur = bytes;
    // The signal is ignored before the limit is set, so the test process can never be killed by
    // it. The child inherits both the ignored signal and the limit.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const RunResult r = Run();
    // Restored in the reverse order they were set, so no write by this process can meet the small
    // limit with the signal handler back in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    return r;
  }
  // Dates are masked so the result can be compared with records built by LogRecord.
  std::string Log() { return MaskLogDates(ReadFile(dir / "log")); }
  std::string File(const std::string& name) { return ReadFile(dir / name); }
  bool Has(const std::string& name) { return Exists(dir / name); }
  // Returns the decoded header of a file in the board.
  gw::StoredMessageHeader Header(const std::string& name) {
    gw::StoredMessageHeader h;
    // A file that fails to decode is reported with its name, and the partly filled header is still
    // returned.
    EXPECT_TRUE(h.DecodeFrom(File(name))) << name;
    return h;
  }
};

// Keeps all 36 bytes, padding included, so it can be compared with Pad(name, 36).
std::string Field(const std::array<char, 36>& f) {
  return std::string(f.data(), f.size());
}

// SUMMARY adds per-group counts to the log, and each KLUDGE line becomes a ^A line at the top of
// every tossed message. The second message also carries AREA:CLANG even though it goes to
// comp.foo.
TEST(QuellinTest, TwoArticlesIntoTwoAreasWithHighWaterMarks) {
  Board b;
  // The doubled space and the trailing space of the second KLUDGE are trimmed: the message holds
  // "\x01PID: x".
  b.Config({"SUMMARY", "KLUDGE AREA:CLANG", "KLUDGE  PID: x "});
  // The Path, Subject and Xref headers are dropped from the text. Trailing spaces are trimmed from
  // body lines, so the line of three spaces becomes an empty line.
  const std::string a1 = RnewsArticle(
      {"Path: news!other", "From: John Smith <js@x.org>",
       "Newsgroups: comp.lang.c", "Subject: Hello", "Xref: x comp.lang.c:1",
       "Date: Sun, 07 Mar 1993 14:02:33 -0500"},
      {"first line   ", "   ", "", "last"});
  const std::string a2 =
      RnewsArticle({"Newsgroups: comp.foo", "Subject: Second"}, {"body"});
  // Both articles sit in one batch file, which is deleted once both are tossed.
  b.Inbound("b1", a1 + a2);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // Len counts the article without its "#! rnews" line, that is everything after the first '\n'.
  // For the second article that is 43 bytes: "Newsgroups: comp.foo\nSubject: Second\n\nbody\n".
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/b1\r\n" +
                "Newsgroups: comp.lang.c (Len = " +
                std::to_string(a1.size() - a1.find('\n') - 1) + ")\r\n" +
                kIndent + "Tossing message to msg/clang/2.MSG\r\n" +
                "Newsgroups: comp.foo (Len = 43)\r\n" + kIndent +
                "Tossing message to msg/foo/2.MSG\r\n" +
                "Deleting inbound file: in/b1\r\n" + kFinished,
            r.out);
  // The log lists comp.foo before comp.lang.c, although comp.lang.c was tossed first.
  EXPECT_EQ(kBegin + LogRecord(":", "Processing inbound file: in/b1") +
                LogRecord(":", "1 message to comp.foo") +
                LogRecord(":", "1 message to comp.lang.c") +
                LogRecord("+", "End (0)"),
            b.Log());
  EXPECT_FALSE(b.Has("in/b1"));
  Message m1;
  m1.from = "John Smith";
  m1.subject = "Hello";
  // The Date header 14:02:33 -0500 becomes 19:02:33 under TZ=UTC: five hours are added. The year
  // is kept as two digits and two spaces separate the date from the time.
  m1.date = "07 Mar 93  19:02:33";
  // Only the From, Newsgroups and Date headers stay, in their original order, followed by an empty
  // line and the trimmed body.
  m1.text =
      Text({"\x01"
            "AREA:CLANG",
            "\x01PID: x", "From: John Smith <js@x.org>",
            "Newsgroups: comp.lang.c", "Date: Sun, 07 Mar 1993 14:02:33 -0500",
            "", "first line", "", "", "last"});
  // The console names the file "2.MSG" while the test reads it as "2.msg", so the file is created
  // with a lower-case name.
  EXPECT_EQ(m1.Bytes(), b.File("msg/clang/2.msg"));
  Message m2;
  m2.subject = "Second";
  m2.text =
      Text({"\x01"
            "AREA:CLANG",
            "\x01PID: x", "Newsgroups: comp.foo", "", "body"});
  EXPECT_EQ(m2.Bytes(), b.File("msg/foo/2.msg"));
  // Each area gets a high-water mark as 1.msg on its first toss, so the first article stored there
  // is 2.msg.
  for (const char* area : {"msg/clang", "msg/foo"}) {
    EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
              ListDir(b.dir / area));
    const std::string hwm = b.File(std::string(area) + "/1.msg");
    gw::StoredMessageHeader h;
    ASSERT_TRUE(h.DecodeFrom(hwm));
    // The high-water mark's sender is the program name, with reply_to 1, and its origin net is
    // taken from ADDRESS 1:234/5.
    EXPECT_EQ(Pad("Pallamar Quellin", 36), Field(h.from_name));
    EXPECT_EQ(1, h.reply_to);
    EXPECT_EQ(234, h.orig_net);
    EXPECT_EQ(
        "Please ignore this message - it contains the High Water Mark "
        "created by\rPallamar Quellin MS-DOS v0.83\r\r",
        hwm.substr(190));
  }

  // The next run numbers on from the messages in the area.
  b.Inbound("b2", a2);
  // A second run numbers on from the highest message in the area, so the copy of a2 lands in
  // 3.msg.
  EXPECT_EQ(0, b.Run().status);
  EXPECT_EQ(m2.Bytes(), b.File("msg/foo/3.msg"));
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg"}),
            ListDir(b.dir / "msg/foo"));
}

// QUIET leaves only the banner and the end on the console. The cross-post goes into each listed
// area, and comp.foo, named twice, gets two copies.
TEST(QuellinTest, CrosspostsAndAGroupNamedTwice) {
  Board b;
  b.Config({"QUIET"});
  // The spaces around Comp.Lang.C and the case of its name do not stop it from matching. alt.none
  // has no area and there is no BADMSG, so that copy is dropped without a word.
  b.Inbound("b1", RnewsArticle({"Newsgroups: comp.foo,Comp.Lang.C , alt.none,"
                                "comp.foo"},
                               {"text"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // Under QUIET the console carries nothing between the banner and the end.
  EXPECT_EQ(kBanner + kEnd, r.out);
  Message m;
  m.text = Text(
      {"Newsgroups: comp.foo,Comp.Lang.C , alt.none,comp.foo", "", "text"});
  // The Newsgroups line is kept verbatim, with its spaces and its repeated group.
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/2.msg"));
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/3.msg"));
  EXPECT_EQ(m.Bytes(), b.File("msg/clang/2.msg"));
}

// KEEPPATH keeps the Path header. Long headers are folded at their separators, and a set of known
// headers is dropped.
TEST(QuellinTest, NewsHeadersKeptDroppedAndFolded) {
  Board b;
  b.Config({"KEEPPATH"});
  const std::string subject71(71, 's');
  const std::string subject72 = std::string(71, 't') + "u";
  std::string path = "Path: ";
  // The Path is "Path: " plus eleven elements of 9 characters plus "end", which is 108 characters.
  // The fold comes after the seventh element, at 6 + 63 = 69 characters.
  for (int i = 0; i < 11; ++i) path += "aaaaaaaa!";
  path += "end";
  std::string refs = "References: ";
  const std::string id = "<abcdefghijklmnop@x>";
  // Nine IDs of 20 characters each. The text folds them three to a line, with a space between each
  // ID.
  for (int i = 0; i < 9; ++i) refs += id;
  // A single unbreakable value of 78 characters; it is folded right after the colon.
  const std::string message_id = "Message-ID: <" + std::string(76, 'm') + ">";
  const std::string a1 = RnewsArticle(
      {path, "From: a@b.c", "Newsgroups: comp.foo", "Subject: " + subject71,
       "Message-ID: <1@x>", "Organization: Org", "Lines: 1",
       "Xref: x comp.foo:1", "X-Newsreader: y", "Received: from x",
       "Control: Cancel <1@y>", "Subject:NoSpace"},
      {"b"});
  // Subject, Xref, X-Newsreader and Received are dropped, as is the extra "Subject:NoSpace" line.
  // Message-ID, Organization, Lines and Control are kept.
  b.Inbound("b1", a1 + RnewsArticle({"Newsgroups: comp.foo",
                                     "Subject: " + subject72, refs, message_id},
                                    {"c"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // A Control: Cancel article is announced on the console but is still tossed as an ordinary
  // message.
  EXPECT_NE(
      std::string::npos,
      r.out.find(" (Len = " + std::to_string(a1.size() - a1.find('\n') - 1) +
                 ")\r\n" + kIndent + "Cancellation message received\r\n"))
      << r.out;
  Message m1;
  m1.from = "a";
  m1.subject = subject71;
  // Continuation lines start with one space after the CR that ends the line before.
  m1.text =
      Text({"Path: aaaaaaaa!aaaaaaaa!aaaaaaaa!aaaaaaaa!aaaaaaaa!aaaaaaaa!"
            "aaaaaaaa!\r aaaaaaaa!aaaaaaaa!aaaaaaaa!aaaaaaaa!end",
            "From: a@b.c", "Newsgroups: comp.foo", "Message-ID: <1@x>",
            "Organization: Org", "Lines: 1", "Control: Cancel <1@y>", "", "b"});
  EXPECT_EQ(m1.Bytes(), b.File("msg/foo/2.msg"));
  Message m2;
  // A subject of 72 characters is cut to 71 in the header, and the whole Subject line is kept in
  // the text. A subject of 71 characters fits the field and is dropped from the text.
  m2.subject = std::string(71, 't');
  m2.text = Text({"Newsgroups: comp.foo", "Subject: " + subject72,
                  "References: " + id + " " + id + " " + id + "\r " + id + " " +
                      id + " " + id + "\r " + id + " " + id + " " + id,
                  "Message-ID:\r <" + std::string(76, 'm') + ">", "", "c"});
  EXPECT_EQ(m2.Bytes(), b.File("msg/foo/3.msg"));
}

// Mail goes to the netmail area with the configured origin, destination, sender and attribute. The
// recipient name comes from the first address at the alias site that the tosser can resolve.
TEST(QuellinTest, MailWithKludgeLinesAndRecipients) {
  Board b;
  // KLUDGE NEWS ONLY adds no ^A line to mail. The aliases make d.org the local site.
  b.Config({"MAILFROMADDRESS 1:234/5.6", "MAILTOADDRESS 2:345/6",
            "MAILFROM Gateway", "MAILATTRIB 257", "KLUDGE NEWS ONLY",
            "BEGIN_NAMEALIASES", "jane@d.org Jane Doe", "@d.org\tC", "end"});
  const std::vector<std::string> headers = {
      "From: someone@x.org", "Subject: Hi", "Path: a!b",
      "Received: by x",      "Xref: y",     "X-Mailer: z",
      "Newsgroups: comp.foo"};
  // Each case lists the recipient header lines added to the mail and the name expected in the To
  // field.
  struct Case {
    std::vector<std::string> recipients;
    std::string to;
  } cases[] = {
      {{"To: nobody@x.org, bob.smith@d.org"}, "Bob smith"},
      {{"To: Jane <jane@x.org>"}, "<unknown at this site>"},
      {{"To: nobody@x.org", "Cc: jane@d.org"}, "Jane"},
      {{"To: jane@x.org (Jane)", "Cc: nobody@d.org", "To: a.b@d.org"}, "A b"},
      {{}, ""},
  };
  // Every case reuses the file name "m". The netmail message is removed at the end of each pass,
  // so the next pass again writes 1.msg.
  for (const Case& c : cases) {
    std::vector<std::string> h = headers;
    h.insert(h.end(), c.recipients.begin(), c.recipients.end());
    // The ^A bytes in the body are written as "@" in the stored message. The body line "From here
    // on" does not start a new mail.
    b.Inbound("m", "From someone@x.org Sun Mar  7 14:02:33 1993\n" +
                       JoinLines(h, "\n") + "\nbody \x01INTL 1:1/1 2:2/2\n" +
                       "\x01"
                       "FMPT 9\n" +
                       "From here on\n");
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status) << r.out;
    // Unlike news, the netmail path is shown in upper case with a backslash, and there is no
    // Newsgroups/Len line.
    EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/m\r\n" + kIndent +
                  "Tossing message to NET\\1.MSG\r\n" +
                  "Deleting inbound file: in/m\r\n" + kFinished,
              r.out);
    Message m;
    m.from = "Gateway";
    m.to = c.to;
    m.subject = "Hi";
    m.orig = {1, 234, 5, 6};
    m.dest = {2, 345, 6, 0};
    m.attribute = 257;
    // INTL gives the MAILTOADDRESS zone:net/node first and the MAILFROMADDRESS one second, and
    // FMPT carries the sender's point 6. Subject, Path and Received are dropped, while Xref,
    // X-Mailer and Newsgroups stay in mail.
    std::vector<std::string> kept = {"\x01INTL 2:345/6 1:234/5",
                                     "\x01"
                                     "FMPT 6",
                                     "From: someone@x.org",
                                     "Xref: y",
                                     "X-Mailer: z",
                                     "Newsgroups: comp.foo"};
    kept.insert(kept.end(), c.recipients.begin(), c.recipients.end());
    kept.insert(kept.end(),
                {"", "body @INTL 1:1/1 2:2/2", "@FMPT 9", "From here on"});
    m.text = Text(kept);
    EXPECT_EQ(m.Bytes(), b.File("net/1.msg")) << c.to;
    // Without this, the next case would be written as 2.msg and compared against the wrong file.
    std::remove((b.dir / "net/1.msg").c_str());
  }
}

// With no MAILFROMADDRESS or MAILTOADDRESS, both addresses come from ADDRESS 1:234/5.6. Because
// the point is set on both ends, both FMPT and TOPT lines appear.
TEST(QuellinTest, MailAddressesDefaultToTheOwnAddress) {
  Board b;
  // The spaces around the MAILPATTERN value are trimmed, so "Mail:" marks where the mail starts.
  b.Config({"ADDRESS 1:234/5.6", "QUIET", "MAILPATTERN  Mail:  ",
            "BEGIN_NAMEALIASES", "jane@d.org Jane Doe", "end"});
  b.Inbound("m", "junk\nMail: x\nTo: Jane <Jane@D.org>\n\nbody\n");
  EXPECT_EQ(0, b.Run().status);
  Message m;
  // With no MAILFROM the sender is "UUCP", and with no MAILATTRIB the attribute is 0.
  m.from = "UUCP";
  m.to = "Jane Doe";
  m.orig = {1, 234, 5, 6};
  m.dest = {1, 234, 5, 6};
  m.attribute = 0;
  m.text =
      Text({"\x01"
            "FMPT 6",
            "\x01TOPT 6", "To: Jane <Jane@D.org>", "", "body"});
  EXPECT_EQ(m.Bytes(), b.File("net/1.msg"));
}

// Mail as it arrives from the Internet: lines ended by CR LF, or headers
// with no body.  Each file becomes one message and is deleted.
TEST(QuellinTest, CrLfMailAndMailWithoutBody) {
  // The mail starts with an mbox-style "From " line, which does not appear in the stored text.
  const std::string from_line = "From a@example.org Sun Dec 13 12:00:00 2026\n";
  struct Case {
    const char* what;
    std::string mail;
    std::string subject;
    std::vector<std::string> text;
  } cases[] = {
      {"CR LF",
       from_line +
           DosLines({"From: a@example.org", "Subject: CRLF mail", "", "Hello"}),
       "CRLF mail",
       {"From: a@example.org", "", "Hello"}},
      {"headers only",
       from_line + LfLines({"From: a@example.org", "Subject: only headers"}),
       "only headers",
       {"From: a@example.org", ""}},
      {"CR LF headers only",
       from_line + "From: a@example.org\r\nSubject: s\r\n",
       "s",
       {"From: a@example.org", ""}},
  };
  // A fresh board for each case, so each mail is 1.msg in net.
  for (const Case& c : cases) {
    Board b;
    b.Config({"QUIET"});
    b.Inbound("m", c.mail);
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status) << c.what;
    EXPECT_EQ(kBanner + kEnd, r.out) << c.what;
    Message m;
    m.from = "UUCP";
    m.to = "";
    m.subject = c.subject;
    m.attribute = 0;
    m.text = Text(c.text);
    // Reading only when the file exists turns a missing message into a plain mismatch rather than
    // a read failure.
    EXPECT_EQ(m.Bytes(), b.Has("net/1.msg") ? b.File("net/1.msg") : "")
        << c.what;
    // The file is deleted even when the mail has no body.
    EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in")) << c.what;
  }
}

// A mail file is deleted only once its message is written.
TEST(QuellinTest, MailThatCannotBeWrittenIsKept) {
  Board b;
  // nonet does not exist in the board, so the netmail area cannot be written.
  b.Config({"QUIET", "MAILPATH nonet"});
  const std::string mail = "From a@x.org\nFrom: a@x.org\n\nbody\n";
  b.Inbound("m", mail);
  const RunResult r = b.Run();
  // The run ends with status 6 and the mail file is left byte for byte as it was.
  EXPECT_EQ(6, r.status);
  EXPECT_EQ(kBanner + "Invalid message path nonet\\\r\n" +
                "Mail in m could not be written - file kept\r\n" + kEnd,
            r.out);
  EXPECT_EQ(kBegin + LogRecord("!", "Invalid message path nonet\\") +
                LogRecord("!", "Mail in m could not be written - file kept") +
                LogRecord("+", "End (6)"),
            b.Log());
  EXPECT_EQ(mail, b.File("in/m"));
}

// Batches written on Windows: every line ends in CR LF and the counts
// include the carriage returns.
TEST(QuellinTest, CrLfNewsIsTossed) {
  Board b;
  b.Config({"QUIET"});
  // The CR of each line is stripped and the trailing spaces of "line  " are trimmed. The rnews
  // counts include the CRs, as the comment above says.
  b.Inbound("n", RnewsArticleCrLf({"Newsgroups: comp.foo", "Subject: one"},
                                  {"first", "", "line  "}) +
                     RnewsArticleCrLf({"Newsgroups: comp.foo"}, {"second"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kBanner + kEnd, r.out);
  Message m;
  m.subject = "one";
  m.text = Text({"Newsgroups: comp.foo", "", "first", "", "line"});
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/2.msg"));
  // The second article has no Subject, so its field is all spaces again.
  m.subject = Pad("", 72, ' ');
  m.text = Text({"Newsgroups: comp.foo", "", "second"});
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/3.msg"));
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in"));
}

// A batch whose writer has stalled ends inside an article: the complete
// articles are tossed, the cut one is not, and the file stays for the next
// run to read again.
TEST(QuellinTest, BatchEndingInsideAnArticleIsKept) {
  Board b;
  b.Config({"QUIET"});
  // The count of 500 runs past the end of the file, so the second article is cut.
  const std::string batch =
      RnewsArticle({"Newsgroups: comp.foo"}, {"whole"}) +
      "#! rnews 500\nNewsgroups: comp.foo\n\nthe writer stalled here\n";
  b.Inbound("n", batch);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // A cut article is reported as a format error, and the status stays 0.
  EXPECT_EQ(kBanner + "\r\nERROR in format of file: n\r\n" +
                "File n ends inside an article - file kept\r\n" + kEnd,
            r.out);
  EXPECT_EQ(kBegin + LogRecord("!", "ERROR in format of file: n") +
                LogRecord("!", "File n ends inside an article - file kept") +
                LogRecord("+", "End (0)"),
            b.Log());
  // The whole first article is tossed as 2.msg before the cut one is found.
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
            ListDir(b.dir / "msg/foo"));
  EXPECT_EQ(batch, b.File("in/n"));
}

TEST(QuellinTest, SenderNamesAndDates) {
  struct Case {
    std::string from;
    // The expected sender name, from the header field up to its NUL padding.
    std::string name;
  } cases[] = {
      {"John Smith <js@x.org>", "John Smith"},
      {"js@x.org (John Smith)", "John Smith"},
      {"<js@x.org>", "js"},
      {"john.smith@x.org", "john smith"},
      {"\"Smith, John\" <js@x.org>", "Smith, John"},
      {"/C=US/PN=Mary_Jones/O=Acme", "Mary Jones"},
      {"(comment) Name <n@x.org>", "(comment) Name"},
      {std::string(40, 'n'), std::string(35, 'n')},
  };
  // All eight articles share one batch, and case i is stored as (i + 2).msg.
  Board b;
  // TIMEOFFSET 300 moves the converted GMT time back five hours: 14:02:33 -0500 becomes 19:02:33,
  // then 14:02:33.
  b.Config({"QUIET", "TIMEOFFSET 300"});
  std::string batch;
  for (const Case& c : cases) {
    batch += RnewsArticle({"From: " + c.from, "Newsgroups: comp.foo",
                           "Date: Sun, 07 Mar 1993 14:02:33 -0500"},
                          {});
  }
  b.Inbound("b", batch);
  EXPECT_EQ(0, b.Run().status);
  // The 40-character name is cut to 35, which leaves room for a NUL in the 36-byte field.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const gw::StoredMessageHeader h =
        b.Header("msg/foo/" + std::to_string(i + 2) + ".msg");
    EXPECT_EQ(Pad(cases[i].name, 36), Field(h.from_name)) << cases[i].from;
    EXPECT_EQ(Pad("07 Mar 93  14:02:33", 20),
              std::string(h.date_time.data(), 20));
  }
  // The offset from TZ when no TIMEOFFSET line is given.
  Board t;
  // Without TIMEOFFSET the offset comes from the TZ variable.
  t.Config({"QUIET"});
  t.Inbound("b", RnewsArticle({"Newsgroups: comp.foo",
                               "Date: Sun, 07 Mar 1993 20:02:33 GMT"},
                              {}));
  // TZ is passed first, so Run adds no TZ=UTC. 20:02:33 GMT under EST5EDT becomes 15:02:33.
  EXPECT_EQ(0, t.Run({"TZ=EST5EDT"}).status);
  EXPECT_EQ(Pad("07 Mar 93  15:02:33", 20),
            std::string(t.Header("msg/foo/2.msg").date_time.data(), 20));
}

TEST(QuellinTest, DuplicatesBadMessagesAndDiscards) {
  // The first and third Paths hold "mysys" as a whole element, while "mysystem" does not match.
  // The fourth article also has no area.
  const std::string batch =
      RnewsArticle({"Path: news!mysys!other", "Newsgroups: comp.foo"}, {"1"}) +
      RnewsArticle({"Path: news!mysystem!other", "Newsgroups: comp.foo"},
                   {"2"}) +
      RnewsArticle({"Path: mysys!other", "Newsgroups: comp.foo"}, {"3"}) +
      RnewsArticle({"Path: mysys!other", "Newsgroups: alt.none"}, {"4"});
  {
    Board b;
    // With BADMSG, duplicates and articles for unknown groups go to the bad area instead of being
    // lost.
    b.Config({"BADMSG bad", "SUMMARY"});
    b.Inbound("b", batch);
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status);
    // Each duplicate is announced, then tossed to BAD with its own number. Numbering in bad starts
    // at 2 after the bad area's high-water mark.
    EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/b\r\n" +
                  "Newsgroups: comp.foo (Len = 47)\r\n" + kDuplicate + kIndent +
                  "Tossing message to BAD\\2.MSG\r\n" +
                  "Newsgroups: comp.foo (Len = 50)\r\n" + kIndent +
                  "Tossing message to msg/foo/2.MSG\r\n" +
                  "Newsgroups: comp.foo (Len = 42)\r\n" + kDuplicate + kIndent +
                  "Tossing message to BAD\\3.MSG\r\n" +
                  "Newsgroups: alt.none (Len = 42)\r\n" + kIndent +
                  "Tossing message to BAD\\4.MSG\r\n" +
                  "Deleting inbound file: in/b\r\n" + kFinished,
              r.out);
    // Counts in the log: three to the bad area and one to comp.foo.
    EXPECT_EQ(kBegin + LogRecord(":", "Processing inbound file: in/b") +
                  LogRecord(":", "3 messages to Bad Messages Area!") +
                  LogRecord(":", "1 message to comp.foo") +
                  LogRecord("+", "End (0)"),
              b.Log());
    // News into the bad messages area makes it an echo area.
    EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg"}),
              ListDir(b.dir / "bad"));
  }
  {
    Board b;
    // IGNOREFIRST does not count a match on the first Path element. The third article
    // ("mysys!other") is therefore tossed, and without BADMSG the duplicate and the unknown group
    // are only counted.
    b.Config({"IGNOREFIRST", "SUMMARY", "QUIET"});
    b.Inbound("b", batch);
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kBanner + kEnd, r.out);
    // The two discarded articles are the first (a duplicate) and the fourth (no area).
    EXPECT_EQ(kBegin + LogRecord(":", "Processing inbound file: in/b") +
                  LogRecord(":", "2 messages to comp.foo") +
                  LogRecord(":", "Discarded    2 duplicate or bad messages") +
                  LogRecord("+", "End (0)"),
              b.Log());
    EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg"}),
              ListDir(b.dir / "msg/foo"));
    // The third article's body "3" is stored in 3.msg, so it was not treated as a duplicate.
    EXPECT_NE(std::string::npos, b.File("msg/foo/3.msg").find("\r3\r"));
  }
}

TEST(QuellinTest, FormatErrorsEmptyFilesAndFilesWithoutArticles) {
  Board b;
  b.Config({"QUIET"});
  // A count 5 bytes short cuts the article at "12345". The rest of that line is a format error,
  // but the next article is still found and tossed.
  b.Inbound("long",
            RnewsArticle({"Newsgroups: comp.foo"}, {"ok", "1234567890"}, -5) +
                RnewsArticle({"Newsgroups: comp.foo"}, {"next"}));
  // An empty file is reported and then deleted; only "garbage" and "short" are left.
  b.Inbound("empty", "");
  // A count 50 bytes too large makes the file end inside its only article, so nothing is tossed
  // from it and it is kept.
  b.Inbound("short",
            RnewsArticle({"Newsgroups: comp.foo"}, {"cut", "off"}, 50));
  // Not an rnews marker nor mail, so the file is reported and kept.
  b.Inbound("garbage", "#! rnewz\n\x1f\x9d\x90junk\n");
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // None of these faults changes the exit status from 0.
  EXPECT_EQ(kBanner + "\r\nERROR in format of file: long\r\n" +
                "File empty was apparently empty\r\n" +
                "\r\nERROR in format of file: short\r\n" +
                "File short ends inside an article - file kept\r\n" +
                "No news batch or mail found in garbage - file kept\r\n" + kEnd,
            r.out);
  EXPECT_EQ(
      kBegin + LogRecord("!", "ERROR in format of file: long") +
          LogRecord("!", "File empty was apparently empty") +
          LogRecord("!", "ERROR in format of file: short") +
          LogRecord("!", "File short ends inside an article - file kept") +
          LogRecord("!", "No news batch or mail found in garbage - file kept") +
          LogRecord("+", "End (0)"),
      b.Log());
  // The long file's two articles are 2.msg and 3.msg.
  Message m;
  m.text = Text({"Newsgroups: comp.foo", "", "ok", "12345"});
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/2.msg"));
  m.text = Text({"Newsgroups: comp.foo", "", "next"});
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/3.msg"));
  // The article the file ends inside is left for the run that reads the
  // file again.
  EXPECT_FALSE(b.Has("msg/foo/4.msg"));
  // The empty and long files were deleted; the short and garbage files stay.
  EXPECT_EQ((std::vector<std::string>{"garbage", "short"}),
            ListDir(b.dir / "in"));
}

TEST(QuellinTest, ConfigurationWarnings) {
  Board b;
  // Written without Board::Config, so there is no ALIAS. A few lines come before LOGFILE, and most
  // entries have faults.
  WriteFile(b.dir / "Quellin.Cfg",
            JoinLines({"EARLY bird", "LOGFILE Log", "INFILES in/*.*", "FOO bar",
                       "BADMSG", "MONTHSTRING JanFeb", "TIMEOFFSET 1500",
                       "MAILPATTERN   ", "BEGIN_NAMEALIASES", "  Lonely.Key  ",
                       "a@b.c name", "END", "BEGIN_NEWSGROUPS", "Comp.Only",
                       "comp.foo msg/foo", "end"},
                      "\r\n"));
  b.Inbound("b", RnewsArticle({"Newsgroups: comp.foo"}, {"x"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  const std::string cfg = "Quellin.Cfg";
  // Names in the fault messages are shown in lower case (lonely.key, comp.only). The upper-case
  // "END" closes the aliases block, and the good lines are still used.
  EXPECT_EQ(kBanner + "\r\nUnrecognized statement in " + cfg +
                ": EARLY bird\r\n" + "\r\nUnrecognized statement in " + cfg +
                ": FOO bar\r\n" + "\r\nMissing value in " + cfg +
                ": BADMSG\r\n" + "Invalid format for MonthString in " + cfg +
                "\r\n" + "\r\nInvalid Time Zone Offset in " + cfg + "\r\n" +
                "\r\nMissing value in " + cfg + ": MAILPATTERN   \r\n" +
                "\r\nToo few parameters - Aliases line: lonely.key\r\n" +
                "\r\nToo few parameters - NewsGroups line: comp.only\r\n" +
                "\r\nNo ALIAS in " + cfg +
                " - articles are not tested for duplicates\r\n" +
                "\r\nProcessing inbound file: in/b\r\n" +
                "Newsgroups: comp.foo (Len = 24)\r\n" + kIndent +
                "Tossing message to msg/foo/2.MSG\r\n" +
                "Deleting inbound file: in/b\r\n" + kFinished,
            r.out);
  // The EARLY bird and MonthString warnings appear on the console but not in the log.
  EXPECT_EQ(
      kBegin +
          LogRecord("!", "Unrecognized statement in " + cfg + ": FOO bar") +
          LogRecord("!", "Missing value in " + cfg + ": BADMSG") +
          LogRecord("!", "Invalid Time Zone Offset in " + cfg) +
          LogRecord("!", "Missing value in " + cfg + ": MAILPATTERN   ") +
          LogRecord("!", "Too few parameters - Aliases line: lonely.key") +
          LogRecord("!", "Too few parameters - NewsGroups line: comp.only") +
          LogRecord("!", "No ALIAS in " + cfg +
                             " - articles are not tested for duplicates") +
          LogRecord("+", "End (0)"),
      b.Log());
}

TEST(QuellinTest, StartUpFailures) {
  struct Case {
    // An empty list means no configuration file is written at all.
    std::vector<std::string> config;  // empty: no configuration file
    bool inbound;
    int status;
    std::string console;
  } cases[] = {
      {{},
       true,
       4,
       "\r\n(Err = 53 ) Unable to open configuration file Quellin.Cfg\r\n"},
      {{"INFILES in/*.*", kAreas[0], kAreas[3]},
       false,
       1,
       "\r\nNo batched newsgroup files found\r\n"},
      {{"INFILES gone/*.*"},
       true,
       2,
       "\r\nInvalid filespec given in config file: gone/*.*\r\n"},
      {{"ALIAS x"}, true, 2, "\r\nInvalid filespec given in config file\r\n"},
  };
  for (const Case& c : cases) {
    Board b;
    if (!c.config.empty()) {
      WriteFile(b.dir / "Quellin.Cfg", JoinLines(c.config, "\r\n"));
    }
    if (c.inbound)
      b.Inbound("b", RnewsArticle({"Newsgroups: comp.foo"}, {"x"}));
    const RunResult r = b.Run();
    EXPECT_EQ(c.status, r.status);
    // The no-ALIAS warning appears on the console for every case except the one with no
    // configuration and the one that sets ALIAS.
    const std::string warn =
        c.config.empty() || c.config[0] == "ALIAS x"
            ? ""
            : "\r\nNo ALIAS in Quellin.Cfg - articles are not tested for "
              "duplicates\r\n";
    EXPECT_EQ(kBanner + warn + c.console + kEnd, r.out);
    // The inbound file is never touched when the run fails at start-up.
    EXPECT_EQ(c.inbound, b.Has("in/b"));
  }
}

// A DOS configuration run without its drive mapped: the first failure that
// names a path on the drive is followed by the hint, once.
TEST(QuellinTest, UnmappedDriveIsHintedOnce) {
  Board b;
  // The log, the alias and the inbound pattern all name paths on drive C:.
  WriteFile(b.dir / "Quellin.Cfg",
            DosLines({"LOGFILE c:\\gate\\gate.log", "ALIAS x",
                      "INFILES C:\\SPOOL\\TOSS\\*.*"}));
  // An empty DOSDRIVE_C leaves drive C: unmapped. TZ=UTC is still added after it.
  const RunResult r = b.Run({"DOSDRIVE_C="});
  const std::string no_log =
      "Error while attempting to open log file c:\\gate\\gate.log\r\n";
  EXPECT_EQ(2, r.status);
  // The hint follows only the first failure. The no-log message comes once before the hint and
  // once more after the end text.
  EXPECT_EQ(kBanner + no_log +
                "(drive C: is not mapped: set DOSDRIVE_C to the directory "
                "that stands for C:)\r\n" +
                "\r\nInvalid filespec given in config file: "
                "C:\\SPOOL\\TOSS\\*.*\r\n" +
                no_log + kEnd + no_log,
            r.out);
}

TEST(QuellinTest, MissingAreaDirectoryAndAreasSharingADirectory) {
  Board b;
  // comp.gone names a missing directory, and comp.a and comp.b share msg/foo.
  b.Config({"QUIET"}, {"BEGIN_NEWSGROUPS", "comp.gone msg/gone",
                       "comp.a msg/foo", "comp.b msg/foo", "end"});
  // The two articles each name comp.a twice, comp.gone and comp.b.
  const std::string a =
      RnewsArticle({"Newsgroups: comp.a,comp.gone,comp.b,comp.a"}, {"x"});
  b.Inbound("b", a + a);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // The missing directory is reported once for each article, and the status stays 0.
  EXPECT_EQ(kBanner + "Invalid message path msg/gone/\r\n" +
                "Invalid message path msg/gone/\r\n" + kEnd,
            r.out);
  Message m;
  m.text = Text({"Newsgroups: comp.a,comp.gone,comp.b,comp.a", "", "x"});
  const std::vector<std::string> names = ListDir(b.dir / "msg/foo");
  // Each article gives three copies in msg/foo (comp.a twice, comp.b once). That makes 2 × 3 = 6
  // messages, 2.msg to 7.msg, plus the high-water mark: 7 files.
  ASSERT_EQ(7u, names.size());
  for (int n = 2; n <= 7; ++n) {
    EXPECT_EQ(m.Bytes(), b.File("msg/foo/" + std::to_string(n) + ".msg"));
  }
}

TEST(QuellinTest, DosPathsThroughTheDriveVariable) {
  Board b;
  // The directory names differ in case from the configured C:\INBOUND and C:\Areas\Foo, and are
  // still found.
  MakeDirs(b.dir / "Areas/Foo");
  MakeDirs(b.dir / "Inbound");
  WriteFile(b.dir / "Quellin.Cfg",
            JoinLines({"INFILES C:\\INBOUND\\*.*", "ALIAS mysys",
                       "BEGIN_NEWSGROUPS", "comp.foo C:\\Areas\\Foo", "end"},
                      "\r\n"));
  WriteFile(b.dir / "Inbound/b", RnewsArticle({"Newsgroups: comp.foo"}, {"x"}));
  // DOSDRIVE_C maps C: to the board directory.
  const RunResult r = b.Run({"DOSDRIVE_C=" + b.dir.path});
  EXPECT_EQ(0, r.status);
  // The console shows the DOS paths in upper case.
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: C:\\INBOUND\\b\r\n" +
                "Newsgroups: comp.foo (Len = 24)\r\n" + kIndent +
                "Tossing message to C:\\AREAS\\FOO\\2.MSG\r\n" +
                "Deleting inbound file: C:\\INBOUND\\b\r\n" + kFinished,
            r.out);
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
            ListDir(b.dir / "Areas/Foo"));
  EXPECT_FALSE(b.Has("Inbound/b"));
}

TEST(QuellinTest, DiskFullInsideAnArticle) {
  // The run may write files of at most 4 KB: the high-water marks and the
  // first message fit, the long message of the second article does not.
  Board b;
  b.Config({"QUIET"});
  // The second article's body is 200 lines of 61 bytes, about 12 KB, far past the 4 KB file limit.
  const std::string in =
      RnewsArticle({"Newsgroups: comp.foo"}, {"short"}) +
      RnewsArticle({"Newsgroups: comp.lang.c,comp.foo"},
                   std::vector<std::string>(200, std::string(60, 'b')));
  b.Inbound("b", in);
  // The second article fails while one of its messages is being written.
  const RunResult r = b.RunWithFileSizeLimit(4096);
  EXPECT_EQ(6, r.status);
  EXPECT_EQ(kBanner + "\r\n(Err = 61) Error while writing message\r\n" + kEnd,
            r.out);
  EXPECT_EQ(kBegin + LogRecord("!", "(Err = 61) Error while writing message") +
                LogRecord("+", "End (6)"),
            b.Log());
  // No part of the second article is left in either area.
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
            ListDir(b.dir / "msg/foo"));
  // No copy of the second article stays in either of its areas, and the first article's 2.msg is
  // kept.
  EXPECT_EQ((std::vector<std::string>{"1.msg"}), ListDir(b.dir / "msg/clang"));
  // The whole batch is left unchanged for a later run.
  EXPECT_EQ(in, b.File("in/b"));
}

TEST(QuellinTest, ManyHeaderLinesAndManyTargets) {
  Board b;
  // Forty groups, each with its own area directory, and every group is named in one Newsgroups
  // line.
  std::vector<std::string> areas = {"BEGIN_NEWSGROUPS"};
  std::string groups;
  for (int i = 1; i <= 40; ++i) {
    MakeDirs(b.dir / ("msg/a" + std::to_string(i)));
    areas.push_back("g" + std::to_string(i) + " msg/a" + std::to_string(i));
    groups += (i > 1 ? "," : "") + std::string("g") + std::to_string(i);
  }
  areas.push_back("end");
  b.Config({"QUIET"}, areas);
  std::vector<std::string> headers;
  // Together with Newsgroups, the article has 35 header lines.
  for (int i = 0; i < 34; ++i)
    headers.push_back("X-H" + std::to_string(i) + ": v");
  headers.push_back("Newsgroups: " + groups);
  b.Inbound("b", RnewsArticle(headers, {"x"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // Too many header lines make the tosser warn and enlarge its header store; the article is still
  // tossed.
  EXPECT_EQ(kBanner + "Excessive header lines-check config (HEADERLINES)\r\n" +
                "Attempting to increase header storage area\r\n" + kEnd,
            r.out);
  Message m;
  // The X-H headers are dropped from the text, and each of the 40 areas gets the article as 2.msg.
  m.text = Text({"Newsgroups: " + groups, "", "x"});
  for (int i = 1; i <= 40; ++i) {
    EXPECT_EQ(m.Bytes(), b.File("msg/a" + std::to_string(i) + "/2.msg")) << i;
  }
}

// A file just written is waited for until it has settled; one the news
// transport keeps writing to is left for the next run.
TEST(QuellinTest, FileStillBeingWrittenIsLeftForTheNextRun) {
  Board b;
  // Not QUIET, so the console shows each step.
  b.Config();
  const std::string in = RnewsArticle({"Newsgroups: comp.foo"}, {"b"});
  // Written without Board::Inbound, so both files have a fresh modification time and the settling
  // wait applies to them.
  WriteFile(b.dir / "in/quiet", in);
  WriteFile(b.dir / "in/busy", in);
  RunResult r;
  {
    // The writer keeps appending to "busy" until this block ends, which happens after the run
    // returns.
    KeepAppending writer(b.dir / "in/busy");
    r = b.Run();
  }
  EXPECT_EQ(0, r.status);
  const std::string note =
      "File busy is still being written - left for the next run";
  EXPECT_NE(std::string::npos, r.out.find("\r\n" + note + "\r\n")) << r.out;
  EXPECT_NE(std::string::npos, b.Log().find(LogRecord("+", note))) << b.Log();
  // Only "busy" is left, and "quiet" was tossed as msg/foo/2.msg.
  EXPECT_EQ(std::vector<std::string>{"busy"}, ListDir(b.dir / "in"));
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
            ListDir(b.dir / "msg/foo"));
}

// An article whose header is too large to hold (more header lines than the
// store takes, or a Path line of 1.5 MB) is reported, counted and passed
// over, into the bad messages area when there is one; the rest of its file
// and the later files are tossed.
TEST(QuellinTest, OversizedHeadersArePassedOver) {
  // 40000 Cc lines are more than the HEADERLINES 32000 that these boards set.
  std::vector<std::string> many;
  // Each header line differs in its number.
  for (int i = 0; i < 40000; ++i) many.push_back("Cc: x" + std::to_string(i));
  many.push_back("Newsgroups: comp.foo");
  const std::string good = RnewsArticle({"Newsgroups: comp.foo"}, {"good"});
  const std::string later = RnewsArticle({"Newsgroups: comp.foo"}, {"later"});
  struct Case {
    std::string poison;
    bool bad;
  } cases[] = {
      {RnewsArticle(many, {"poison"}), false},
      {RnewsArticle(
           {"Path: " + std::string(1536 * 1024, 'p'), "Newsgroups: comp.foo"},
           {"poison"}),
       true},
  };
  // The same record is expected in both cases: the poison article is in file b.
  const std::string passed =
      LogRecord("!", "Oversized article header in b - passed over");
  for (const Case& c : cases) {
    Board b;
    // KEEPPATH keeps the 1.5 MB Path in the article, so it counts toward the header size.
    std::vector<std::string> extra = {"QUIET", "SUMMARY", "KEEPPATH",
                                      "HEADERLINES 32000"};
    if (c.bad) extra.push_back("BADMSG bad");
    b.Config(extra);
    b.Inbound("b", c.poison + good);
    b.Inbound("c", later);
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos,
              r.out.find("\r\nOversized article header in b - passed over\r\n"))
        << r.out.substr(0, 300);
    const std::string log = b.Log();
    // With BADMSG the poison article is counted into the bad area; without it, it is counted as
    // discarded. Either way, b's good article and file c are tossed next.
    EXPECT_NE(
        std::string::npos,
        log.find(
            passed +
            (c.bad ? LogRecord(":", "1 message to Bad Messages Area!") : "") +
            LogRecord(":", "1 message to comp.foo") +
            (c.bad ? ""
                   : LogRecord(":",
                               "Discarded    1 duplicate "
                               "or bad message")) +
            LogRecord(":", "Processing inbound file: in/c") +
            LogRecord(":", "1 message to comp.foo") +
            LogRecord("+", "End (0)")))
        << log.substr(log.size() - std::min<size_t>(log.size(), 600));
    EXPECT_TRUE(ListDir(b.dir / "in").empty());
    EXPECT_NE(std::string::npos, b.File("msg/foo/2.msg").find("\rgood\r"));
    EXPECT_NE(std::string::npos, b.File("msg/foo/3.msg").find("\rlater\r"));
    // With BADMSG the bad area holds its high-water mark and the poison article as 2.msg.
    EXPECT_EQ(c.bad ? 2u : 0u, ListDir(b.dir / "bad").size());
    if (c.bad) {
      EXPECT_NE(std::string::npos, b.File("bad/2.msg").find("\rpoison\r"));
    }
  }
}

// cron starting a run while the last one still works: every article once.
TEST(QuellinTest, TwoRunsAtOnceTossEveryArticleOnce) {
  Board b;
  b.Config({"QUIET"});
  std::string batch;
  // Two hundred articles make the first run long enough for the second to start while it works.
  for (int i = 0; i < 200; ++i) {
    batch += RnewsArticle({"Newsgroups: comp.foo"}, {std::to_string(i)});
  }
  b.Inbound("b", batch);
  RunResult first, second;
  // Both runs use the same board at once.
  std::thread other([&] { second = b.Run(); });
  first = b.Run();
  other.join();
  // One run tossed the file; the other found it holding the lock (7) or
  // found nothing left to do (1).
  const std::multiset<int> statuses = {first.status, second.status};
  // The statuses are compared as a multiset, so it does not matter which run won.
  EXPECT_TRUE(statuses == std::multiset<int>({0, 7}) ||
              statuses == std::multiset<int>({0, 1}))
      << first.status << " " << second.status;
  // The high-water mark plus the 200 articles, each stored exactly once.
  EXPECT_EQ(201u, ListDir(b.dir / "msg/foo").size());
}

// An area whose numbers are used up (here by 65535.msg from another tool)
// is reported once per run.  Its articles go to the bad messages area when
// there is one; otherwise their inbound files are kept, exit status 6, and
// nothing is tried below the numbers used up.
TEST(QuellinTest, FullAreaIsReportedAndNothingIsLost) {
  const std::string one = RnewsArticle({"Newsgroups: comp.foo"}, {"one"});
  const std::string two =
      RnewsArticle({"Newsgroups: comp.lang.c,comp.foo"}, {"two"});
  for (bool bad : {false, true}) {
    Board b;
    b.Config(bad ? std::vector<std::string>{"QUIET", "BADMSG bad"}
                 : std::vector<std::string>{"QUIET"});
    // The file takes the highest number, so the area has no number left to use.
    WriteFile(b.dir / "msg/foo/65535.msg", "from another tool");
    b.Inbound("b1", one);
    b.Inbound("b2", two);
    const RunResult r = b.Run();
    // With BADMSG the run ends with 0; without it, with 6.
    const int status = bad ? 0 : 6;
    EXPECT_EQ(status, r.status);
    // The full area is reported only once, although two articles were meant for it.
    EXPECT_EQ(kBanner + "Area full: msg/foo/\r\n" + kEnd, r.out);
    EXPECT_EQ(kBegin + LogRecord("!", "Area full: msg/foo/") +
                  LogRecord("+", "End (" + std::to_string(status) + ")"),
              b.Log());
    const std::vector<std::string> kept = {"b1", "b2"};
    // Without BADMSG both inbound files are kept.
    EXPECT_EQ(bad ? std::vector<std::string>() : kept, ListDir(b.dir / "in"));
    EXPECT_EQ(std::vector<std::string>{"65535.msg"},
              ListDir(b.dir / "msg/foo", true));
    // The comp.lang.c copy of the second article is still written to its own area.
    EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
              ListDir(b.dir / "msg/clang"));
    const std::vector<std::string> in_bad = {"1.msg", "2.msg", "3.msg"};
    // With BADMSG the bad area holds its high-water mark and the two comp.foo articles, in order.
    EXPECT_EQ(bad ? in_bad : std::vector<std::string>(),
              ListDir(b.dir / "bad"));
    if (bad) {
      EXPECT_NE(std::string::npos, b.File("bad/2.msg").find("\rone\r"));
      EXPECT_NE(std::string::npos, b.File("bad/3.msg").find("\rtwo\r"));
    }
  }
}

// A message that cannot be created (news and mail into areas this run may
// not write, as when the news system and the board run as different users)
// is reported with its error number and name, once per area, and its
// inbound file is kept, exit status 6.
TEST(QuellinTest, AreasTheRunMayNotWrite) {
  Board b;
  b.Config({"QUIET"});
  Message hwm;
  hwm.text = "an existing high-water mark";
  // The existing high-water mark means the run goes straight to 2.MSG in msg/foo.
  WriteFile(b.dir / "msg/foo/1.msg", hwm.Bytes());
  const std::string news = RnewsArticle({"Newsgroups: comp.foo"}, {"n1"}) +
                           RnewsArticle({"Newsgroups: comp.foo"}, {"n2"});
  const std::string mail =
      "From a@b.c Sun Dec 13 12:00:00 2026\nFrom: a@b.c\n\nhello\n";
  b.Inbound("news", news);
  b.Inbound("mail", mail);
  // The board must be open to the unprivileged run so that it can write the log.
  chmod(b.dir.path.c_str(), 0777);
  for (const char* area : {"msg/foo", "net"}) {
    // Read-only areas: the run can list them but cannot create messages in them.
    chmod((b.dir / area).c_str(), 0555);
  }
  // The run is started as another user, so the read-only areas apply to it.
  const RunResult r =
      RunBuiltUnprivileged("quellin", {}, b.dir.path, {"TZ=UTC"});
  for (const char* area : {"msg/foo", "net"}) {
    // The modes are restored before any assertion, so the board can still be removed even if a
    // check fails.
    chmod((b.dir / area).c_str(), 0755);
  }
  EXPECT_EQ(6, r.status);
  const std::string foo = "(Err = 70) Can't create message msg/foo/2.MSG";
  const std::string net = "(Err = 70) Can't create message NET\\1.MSG";
  // msg/foo is reported once although two articles were meant for it, and net is reported once.
  EXPECT_EQ(kBanner + foo + "\r\n" + net + "\r\n" + kEnd, r.out);
  EXPECT_EQ(kBegin + LogRecord("!", foo) + LogRecord("!", net) +
                LogRecord("+", "End (6)"),
            b.Log());
  EXPECT_EQ(news, b.File("in/news"));
  EXPECT_EQ(mail, b.File("in/mail"));
  EXPECT_EQ(std::vector<std::string>{"1.msg"},
            ListDir(b.dir / "msg/foo", true));
  // Nothing was created in either area.
  EXPECT_TRUE(ListDir(b.dir / "net", true).empty());
}

// With HISTORY an article or mail is tossed once, however often it
// arrives: a Message-ID tossed before is discarded and counted.
TEST(QuellinTest, HistoryTossesEachMessageIdOnce) {
  Board b;
  // HISTORY keeps the Message-IDs across runs. BADMSG is set to show that history duplicates do
  // not go to the bad area.
  b.Config({"HISTORY hist.db", "SUMMARY", "BADMSG bad"});
  const std::string first = RnewsArticle(
      {"Path: a", "Newsgroups: comp.foo", "Message-ID: <1@x>"}, {"one"});
  b.Inbound("a", first);
  // The repeated Message-ID has extra spaces around it and still matches. The Path "other!a" holds
  // no ALIAS, so only the history catches it.
  b.Inbound(
      "b",
      RnewsArticle(
          {"Path: other!a", "Newsgroups: comp.foo", "Message-ID:  <1@x> "},
          {"one again"}) +
          RnewsArticle({"Path: a", "Newsgroups: comp.foo", "Message-ID: <2@x>"},
                       {"two"}));
  const std::string mail = "From a@x.org\nMessage-ID: <m@x>\n\nhi\n";
  b.Inbound("m1", mail);
  b.Inbound("m2", mail);
  RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // The notice for a Message-ID already tossed differs from the Path-based one.
  const std::string dup =
      kIndent + "Duplicate message discarded (already tossed)!\r\n";
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/a\r\n" +
                "Newsgroups: comp.foo (Len = 52)\r\n" + kIndent +
                "Tossing message to msg/foo/2.MSG\r\n" +
                "Deleting inbound file: in/a\r\n" +
                "\r\nProcessing inbound file: in/b\r\n" +
                "Newsgroups: comp.foo (Len = 66)\r\n" + dup +
                "Newsgroups: comp.foo (Len = 52)\r\n" + kIndent +
                "Tossing message to msg/foo/3.MSG\r\n" +
                "Deleting inbound file: in/b\r\n" +
                "\r\nProcessing inbound file: in/m1\r\n" + kIndent +
                "Tossing message to NET\\1.MSG\r\n" +
                "Deleting inbound file: in/m1\r\n" +
                "\r\nProcessing inbound file: in/m2\r\n" + dup +
                "Deleting inbound file: in/m2\r\n" + kFinished,
            r.out);
  EXPECT_EQ(kBegin + LogRecord(":", "Processing inbound file: in/a") +
                LogRecord(":", "1 message to comp.foo") +
                LogRecord(":", "Processing inbound file: in/b") +
                LogRecord(":", "1 message to comp.foo") +
                LogRecord(":", "Discarded    1 duplicate or bad message") +
                LogRecord(":", "Processing inbound file: in/m1") +
                LogRecord(":", "1 message to NetMail Area") +
                LogRecord(":", "Processing inbound file: in/m2") +
                LogRecord(":", "Discarded    1 duplicate or bad message") +
                LogRecord("+", "End (0)"),
            b.Log());
  // The repeated article was not stored again.
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg"}),
            ListDir(b.dir / "msg/foo"));
  EXPECT_EQ((std::vector<std::string>{"1.msg"}), ListDir(b.dir / "net"));
  // The bad area stays empty: a history duplicate is discarded, not sent to BADMSG.
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "bad"));
  // A later run remembers.
  b.Inbound("c", first);
  // The history is read again by the new run.
  r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find(dup)) << r.out;
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg"}),
            ListDir(b.dir / "msg/foo"));
}

// A batch its writer completes after a stall is read again whole; with
// HISTORY nothing of it is tossed twice.
TEST(QuellinTest, StalledWriterNothingTossedTwice) {
  Board b;
  b.Config({"QUIET", "HISTORY hist.db"});
  std::string batch;
  for (int i = 1; i <= 3; ++i) {
    batch += RnewsArticle(
        {"Newsgroups: comp.foo", "Message-ID: <" + std::to_string(i) + "@x>"},
        {"article " + std::to_string(i)});
  }
  const std::string last = RnewsArticle(
      {"Newsgroups: comp.foo", "Message-ID: <4@x>"}, {"article 4"});
  // The last article is cut 5 bytes short of its end, so the first run tosses only the three
  // complete ones.
  b.Inbound("n", batch + last.substr(0, last.size() - 5));
  RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("File n ends inside an article - file kept"));
  // The high-water mark and articles 1 to 3.
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg"}),
            ListDir(b.dir / "msg/foo"));
  // The completed batch replaces the file, with a later modification time.
  b.Inbound("n", batch + last);
  r = b.Run();
  EXPECT_EQ(0, r.status);
  // The three articles already in the history are skipped silently, and article 4 is tossed.
  EXPECT_EQ(kBanner + kEnd, r.out);
  EXPECT_EQ(
      (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg", "5.msg"}),
      ListDir(b.dir / "msg/foo"));
  Message m;
  // Article 4 lands in 5.msg.
  m.text = Text({"Newsgroups: comp.foo", "Message-ID: <4@x>", "", "article 4"});
  EXPECT_EQ(m.Bytes(), b.File("msg/foo/5.msg"));
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in"));
}

// A history that cannot be opened, or is not a history, ends the run before
// any file is touched.
TEST(QuellinTest, HistoryThatCannotBeOpened) {
  struct Case {
    // The HISTORY value given in the configuration.
    const char* history;
    const char* message;
  } cases[] = {
      {"Quellin.Cfg",
       "(Err = 75) Can't open history file Quellin.Cfg (file is not a "
       "database)"},
      {"in/n/hist.db",
       "(Err = 76) Can't open history file in/n/hist.db (unable to open "
       "database file)"},
  };
  for (const Case& c : cases) {
    Board b;
    // Quellin.Cfg is a file but not a database. in/n/hist.db lies below a plain file.
    b.Config({"QUIET", "HISTORY " + std::string(c.history)});
    const std::string config = b.File("Quellin.Cfg");
    const std::string in = RnewsArticle({"Newsgroups: comp.foo"}, {"x"});
    b.Inbound("n", in);
    const RunResult r = b.Run();
    // The run ends with status 5 and leaves the inbound file in place.
    EXPECT_EQ(5, r.status) << c.history;
    EXPECT_EQ(kBanner + "\r\n" + c.message + "\r\n" + kEnd, r.out);
    EXPECT_EQ(kBegin + LogRecord("!", c.message) + LogRecord("+", "End (5)"),
              b.Log());
    EXPECT_EQ(in, b.File("in/n"));
    // Trying to open the configuration file as a history leaves it unchanged.
    EXPECT_EQ(config, b.File("Quellin.Cfg"));
  }
}

// A history that cannot be written ends the run; the inbound file stays.
TEST(QuellinTest, HistoryThatCannotBeWritten) {
  Board b;
  b.Config({"QUIET", "HISTORY hist.db"});
  std::string batch;
  // Sixty distinct Message-IDs, each of which adds to the history.
  for (int i = 0; i < 60; ++i) {
    batch += RnewsArticle(
        {"Newsgroups: comp.foo", "Message-ID: <" + std::to_string(i) + "@x>"},
        {"x"});
  }
  b.Inbound("n", batch);
  // Files of at most 16 KB: the history's log outgrows that.
  const RunResult r = b.RunWithFileSizeLimit(16384);
  const std::string message = "(Err = 57) Error writing history file hist.db";
  // The run ends with 6 once the history cannot grow past the 16 KB limit.
  EXPECT_EQ(6, r.status);
  EXPECT_EQ(kBanner + "\r\n" + message + "\r\n" + kEnd, r.out);
  EXPECT_EQ(kBegin + LogRecord("!", message) + LogRecord("+", "End (6)"),
            b.Log());
  // The inbound batch is kept whole.
  EXPECT_EQ(batch, b.File("in/n"));
}

// Compressed batches are unpacked beside the inbound file and tossed; the
// inbound file goes once they are, and nothing of the unpacking stays.
TEST(QuellinTest, CompressedBatchesAreUnpacked) {
  // The same two articles go into every compressed case.
  const std::string batch =
      RnewsArticle({"Newsgroups: comp.foo"}, {"first"}) +
      RnewsArticle({"Newsgroups: comp.lang.c"}, {"second"});
  struct Case {
    std::string line;
    std::vector<std::string> compressor;
  } cases[] = {
      {"#! cunbatch\n", {"compress", "-c", "-f"}},
      {"#! gunbatch\n", {"gzip", "-c"}},
      {"#! zunbatch\r\n", {"gzip", "-c"}},
      {"#! bunbatch\n", {"bzip2", "-c"}},
  };
  // Each case packs the batch with the named compressor and puts its marker line in front.
  for (const Case& c : cases) {
    Board b;
    b.Config({"QUIET"});
    // The zunbatch case ends its marker with CR LF.
    b.Inbound("n", c.line + Filtered(c.compressor, batch));
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status) << c.line;
    EXPECT_EQ(kBanner + kEnd, r.out) << c.line;
    Message m;
    m.text = Text({"Newsgroups: comp.foo", "", "first"});
    EXPECT_EQ(m.Bytes(), b.File("msg/foo/2.msg")) << c.line;
    m.text = Text({"Newsgroups: comp.lang.c", "", "second"});
    EXPECT_EQ(m.Bytes(), b.File("msg/clang/2.msg")) << c.line;
    // The inbound directory is empty afterwards, so no unpacked copy is left beside the file.
    EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in")) << c.line;
  }
}

// An unpacker that fails keeps the file, says which and how, and the run
// ends with exit code 5.
TEST(QuellinTest, BatchThatCannotBeUnpackedIsKept) {
  Board b;
  b.Config({"QUIET"});
  // The packed data is cut to 12 bytes, so the unpacker cannot finish.
  const std::string packed =
      "#! gunbatch\n" +
      Filtered({"gzip", "-c"}, "#! rnews 3\nab\n").substr(0, 12);
  b.Inbound("n", packed);
  const RunResult r = b.Run();
  // The run ends with status 5, and the message names the unpacker and its exit status.
  EXPECT_EQ(5, r.status);
  const std::string message =
      "File n could not be unpacked: gzip ended with exit status 1 - file kept";
  EXPECT_EQ(kBanner + message + "\r\n" + kEnd, r.out);
  EXPECT_EQ(kBegin + LogRecord("!", message) + LogRecord("+", "End (5)"),
            b.Log());
  EXPECT_EQ(std::vector<std::string>{"n"}, ListDir(b.dir / "in"));
  // The packed file is kept byte for byte.
  EXPECT_EQ(packed, b.File("in/n"));
}

// Files past MAXFILES wait for the next run, and the run says how many.
TEST(QuellinTest, FilesPastMaxFilesAreLeftWithARecord) {
  Board b;
  // Only the two oldest files, a and b, are read in this run.
  b.Config({"QUIET", "MAXFILES 2"});
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    b.Inbound(name, RnewsArticle({"Newsgroups: comp.foo"}, {name}));
  }
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // Five files minus the two allowed leaves three.
  const std::string left = "3 inbound files left for the next run (MAXFILES 2)";
  EXPECT_EQ(kBanner + left + "\r\n" + kEnd, r.out);
  EXPECT_EQ(kBegin + LogRecord("+", left) + LogRecord("+", "End (0)"), b.Log());
  // The three newest files wait in in/ for the next run.
  EXPECT_EQ((std::vector<std::string>{"c", "d", "e"}), ListDir(b.dir / "in"));
}

}  // namespace
}  // namespace testing_support
