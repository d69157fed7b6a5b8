/*
 * Checks ConvertHeaders by running sample header lines through a fresh article and comparing the
 * results. The results compared are the kept text joined in order, the filled message-header
 * fields, the article's path, newsgroups, cancel and to-name state, and the Newsgroups text for
 * the console. Each test builds Rules, which fix the article kind and pin the clock to kNow, then
 * calls Convert, which owns the header store for one conversion. The cases cover keeping and
 * dropping by kind and setting, cancel and subject width, dates through the time offset, folding
 * of Path and word lines, mail recipients, and defusing control-A and NUL.
 */
#include "tosser/header_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tosser/outside_text.h"

namespace quellin {
namespace {

// The clock every test reads: a Date value that cannot be read becomes "01 Jun 94  12:00:00" from
// it, as the last date case shows.
const host::LocalTime kNow{1994, 6, 1, 12, 0, 0, 0, 3};

// The result of one conversion; its article no longer points at the header store, which lived only
// inside Convert.
struct Converted {
  std::string text;  // the kept lines, in order
  TosserArticle article;
  std::string shown;  // the Newsgroups lines for the console
};

// The rules of a test: the kind of article and the settings.
struct Rules : HeaderRules {
  // Pointing now at kNow keeps the Date fallback off the wall clock, so expected date fields are
  // fixed.
  explicit Rules(ArticleKind k) : kind(k) { now = &kNow; }
  ArticleKind kind;
};

// The store is local, and ConvertHeaders rewrites its lines in place; a dropped line becomes "",
// so joining adds nothing for it.
Converted Convert(const Rules& rules, const std::vector<std::string>& lines) {
  Converted c;
  gw::HeaderStore store;
  store.lines = lines;
  store.count = int(lines.size());
  // The reset gives the starting field values the tests compare against; the glued case shows a
  // news subject of 72 spaces left from it.
  ResetArticle(&c.article, rules.kind);
  c.article.headers = &store;
  ConvertHeaders(rules, &c.article, &c.shown);
  for (const std::string& line : store.lines) c.text += line;
  // Cleared because store ends with this call, and the returned article must not point into it.
  c.article.headers = nullptr;
  return c;
}

// Holds fields to fill, lines kept either way, lines kept only by a setting, and lines kept only
// in mail.
const std::vector<std::string> kArticle = {
    "Path: news.example!site!not-for-mail",
    "From: John Smith <js@example.org>",
    "Newsgroups: Comp.Lang.C,alt.test",
    "Subject: A question",
    "Message-ID: <1@example.org>",
    "Date: Sun, 07 Mar 1993 14:02:33 -0500",
    "Organization: Example",
    "Lines: 12",
    "Xref: news.example comp.lang.c:1",
    "X-Newsreader: tin",
    "Received: from somewhere",
    "Control: cancel <0@example.org>",
    "To: jane@d.org",
};

TEST(HeaderConvertTest, KeepAndDropTable) {
  // With all settings off, news keeps none of Path, the short Subject and Received, and drops the
  // unknown Xref and X-Newsreader. The settings bring back only the first three. Mail keeps the
  // unknown lines, but with the settings off it still drops Path, Subject and Received.
  struct {
    ArticleKind kind;
    bool keep_path, keep_received, keep_subject;
    std::string text;
  } cases[] = {
      {ArticleKind::kNews, false, false, false,
       "From: John Smith <js@example.org>\r"
       "Newsgroups: Comp.Lang.C,alt.test\r"
       "Message-ID: <1@example.org>\r"
       "Date: Sun, 07 Mar 1993 14:02:33 -0500\r"
       "Organization: Example\rLines: 12\r"
       "Control: cancel <0@example.org>\rTo: jane@d.org\r"},
      {ArticleKind::kNews, true, true, true,
       "Path: news.example!site!not-for-mail\r"
       "From: John Smith <js@example.org>\r"
       "Newsgroups: Comp.Lang.C,alt.test\rSubject: A question\r"
       "Message-ID: <1@example.org>\r"
       "Date: Sun, 07 Mar 1993 14:02:33 -0500\r"
       "Organization: Example\rLines: 12\rReceived: from somewhere\r"
       "Control: cancel <0@example.org>\rTo: jane@d.org\r"},
      {ArticleKind::kMail, false, false, false,
       "From: John Smith <js@example.org>\r"
       "Newsgroups: Comp.Lang.C,alt.test\r"
       "Message-ID: <1@example.org>\r"
       "Date: Sun, 07 Mar 1993 14:02:33 -0500\r"
       "Organization: Example\rLines: 12\r"
       "Xref: news.example comp.lang.c:1\rX-Newsreader: tin\r"
       "Control: cancel <0@example.org>\rTo: jane@d.org\r"},
  };
  for (const auto& c : cases) {
    Rules r(c.kind);
    r.keep_path = c.keep_path;
    r.keep_received = c.keep_received;
    r.keep_subject = c.keep_subject;
    const Converted out = Convert(r, kArticle);
    EXPECT_EQ(c.text, out.text);
    // Path and subject reach the article whether or not their lines are kept.
    EXPECT_EQ("news.example!site!not-for-mail", out.article.path);
    EXPECT_EQ("A question", gw::FieldText(out.article.header.subject));
  }
}

// From fills from_name only for news, and To fills to_name only for mail; the other field keeps
// the NULs of the reset. shown is the Newsgroups line as written, without its carriage return,
// while newsgroups is lowered and without the keyword.
TEST(HeaderConvertTest, WhatNewsAndMailTake) {
  AliasTable aliases;
  AddAliasLine("jane@d.org Jane Doe", &aliases);
  Rules news(ArticleKind::kNews);
  news.aliases = &aliases;
  Converted n = Convert(news, kArticle);
  EXPECT_EQ("John Smith", gw::FieldText(n.article.header.from_name));
  EXPECT_EQ(std::string(36, '\0'),
            std::string(n.article.header.to_name.data(), 36));
  EXPECT_EQ("comp.lang.c,alt.test", n.article.newsgroups);
  EXPECT_EQ("Newsgroups: Comp.Lang.C,alt.test", n.shown);
  EXPECT_TRUE(n.article.cancel);

  // The copy keeps the alias table, so only the kind differs between the two runs.
  Rules mail = news;
  mail.kind = ArticleKind::kMail;
  Converted m = Convert(mail, kArticle);
  EXPECT_EQ(std::string(36, '\0'),
            std::string(m.article.header.from_name.data(), 36));
  EXPECT_EQ("Jane Doe", gw::FieldText(m.article.header.to_name));
  EXPECT_TRUE(m.article.to_name_found);
  EXPECT_EQ("", m.article.newsgroups);
  EXPECT_EQ("", m.shown);
  EXPECT_FALSE(m.article.cancel);
}

TEST(HeaderConvertTest, ControlAndSplitting) {
  // A cancel needs "cancel" and then a space after the value's leading spaces: bare "cancel" and
  // "newgroup" do not count, and "Control:cancel" has no recognized keyword at all.
  struct {
    const char* line;
    bool cancel;
  } cases[] = {
      {"Control: cancel <1@x>", true},    {"CONTROL:   CANCEL <1@x>", true},
      {"control: Cancel <1@x>", true},    {"Control: cancel", false},
      {"Control: newgroup alt.x", false}, {"Control:cancel <1@x>", false},
  };
  for (const auto& c : cases) {
    const Converted out = Convert(Rules(ArticleKind::kNews), {c.line});
    EXPECT_EQ(c.cancel, out.article.cancel) << c.line;
  }
  // Without a space after the colon the keyword is not recognized.
  const Converted glued =
      Convert(Rules(ArticleKind::kNews), {"Subject:glued", "Lines: 3   "});
  // The glued line is dropped as an unknown news line, and the trailing spaces of the Lines value
  // are cut from the kept line.
  EXPECT_EQ("Lines: 3\r", glued.text);
  EXPECT_EQ(std::string(72, ' '),
            std::string(glued.article.header.subject.data(), 72));
}

// The field holds 71 bytes and a NUL. A 71-byte subject fits whole, so its line is dropped. A
// 72-byte one loses its last byte, so the line is kept to carry it. Shorter values are padded with
// NULs.
TEST(HeaderConvertTest, SubjectAtItsWidth) {
  const std::string s71(71, 's');
  const std::string s72 = s71 + "t";
  struct {
    std::string value;
    bool kept;
    std::string field;  // all 72 bytes
  } cases[] = {
      {s71, false, s71 + '\0'},
      {s72, true, s71 + '\0'},
      {"Hi", false, "Hi" + std::string(70, '\0')},
      {"", false, std::string(72, '\0')},
  };
  for (const auto& c : cases) {
    const std::string line = "Subject: " + c.value;
    const Converted out = Convert(Rules(ArticleKind::kNews), {line});
    EXPECT_EQ(c.kept ? line + "\r" : "", out.text) << c.value;
    EXPECT_EQ(c.field, std::string(out.article.header.subject.data(), 72));
  }
}

TEST(HeaderConvertTest, DateThroughTheTimeOffset) {
  // time_offset is the number of minutes added to local time to get GMT. 14:02:33 -0500 is
  // 19:02:33 GMT, and an offset of 300 gives back 14:02:33, while 0 leaves 19:02:33. With -60,
  // 23:30 GMT becomes 00:30 on the next day, and missing seconds become 00. The month name is the
  // third three-byte group of month_string.
  struct {
    const char* value;
    int16_t offset;
    const char* month_string;
    std::string field;  // all 20 bytes
  } cases[] = {
      {"Sun, 07 Mar 1993 14:02:33 -0500", 300, nullptr,
       std::string("07 Mar 93  14:02:33") + '\0'},
      {"Sun, 07 Mar 1993 14:02:33 -0500", 0, nullptr,
       std::string("07 Mar 93  19:02:33") + '\0'},
      {"7 Mar 93 23:30 GMT", -60, nullptr,
       std::string("08 Mar 93  00:30:00") + '\0'},
      {"Sun, 07 Mar 1993 14:02:33 -0500", 300,
       "janfevmaravrmaijunjulaousepoctnovdec",
       std::string("07 mar 93  14:02:33") + '\0'},
      {"no date at all", 0, nullptr, std::string("01 Jun 94  12:00:00") + '\0'},
  };
  for (const auto& c : cases) {
    Rules r(ArticleKind::kNews);
    r.time_offset = c.offset;
    // A nullptr case keeps the default month string of HeaderRules.
    if (c.month_string != nullptr) r.month_string = c.month_string;
    const Converted out = Convert(r, {std::string("Date: ") + c.value});
    EXPECT_EQ(c.field, std::string(out.article.header.date_time.data(), 20))
        << c.value;
  }
}

// The physical lines of a folded line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text after the last carriage return is ignored; every kept line ends with one, so nothing is
  // lost.
  for (size_t cr; (cr = text.find('\r', start)) != std::string::npos;
       start = cr + 1) {
    lines.push_back(text.substr(start, cr - start));
  }
  return lines;
}

TEST(HeaderConvertTest, PathFoldsAfterBangs) {
  std::string path = "Path:";
  // The path grows one "!siteN" element at a time until it reaches 200 bytes, which the assertion
  // expects to fold into three physical lines.
  for (int i = 0; path.size() < 200; ++i) {
    path += (i == 0 ? " " : "!") + std::string("site") + std::to_string(i);
  }
  Rules r(ArticleKind::kNews);
  r.keep_path = true;
  const Converted out = Convert(r, {path});
  const std::vector<std::string> lines = Lines(out.text);
  ASSERT_EQ(3u, lines.size());
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 78u) << i;
    if (i + 1 < lines.size()) {
      EXPECT_EQ('!', lines[i].back()) << i;
    }
    if (i > 0) {
      EXPECT_EQ(' ', lines[i][0]) << i;
      EXPECT_NE(' ', lines[i][1]) << i;
    }
    // The fold adds each continuation's leading space, so removing it must give back the original
    // line.
    joined += i > 0 ? lines[i].substr(1) : lines[i];
  }
  EXPECT_EQ(path, joined);
  // path holds the value after "Path: ", which is six bytes.
  EXPECT_EQ(path.substr(6), out.article.path);
  // The first line ends at the last "!" before column 78.
  EXPECT_EQ(path.substr(0, path.rfind('!', 76) + 1), lines[0]);

  // An element longer than the room stays whole.
  const std::string one = "Path: a!" + std::string(100, 'b') + "!c";
  // "a!" fits, so the line splits after it. The 100-byte element does not fit the room, so the
  // rest stays on one line longer than 78 bytes.
  EXPECT_EQ("Path: a!\r " + std::string(100, 'b') + "!c\r",
            Convert(r, {one}).text);
  const std::string whole = "Path: " + std::string(100, 'b') + "!c";
  // When the first element is already too long, no split is made at all.
  EXPECT_EQ(whole + "\r", Convert(r, {whole}).text);
}

TEST(HeaderConvertTest, FoldingAtSpaces) {
  std::string ids;
  // Each identifier is 13 bytes, so the loop stops at 15 of them (195 bytes). The 207-byte
  // References line then gains 14 spaces, one between each pair, before folding.
  for (int i = 0; ids.size() < 188; ++i) {
    ids += "<" + std::to_string(1000 + i) + "@ex.org>";
  }
  const std::string references = "References: " + ids;
  const Converted refs = Convert(Rules(ArticleKind::kNews), {references});
  std::vector<std::string> lines = Lines(refs.text);
  ASSERT_EQ(4u, lines.size());
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 79u) << i;
    if (i > 0) {
      EXPECT_EQ(' ', lines[i][0]) << i;
    }
    // Unlike Path, a continuation's space here is the original space between words, so the lines
    // join without removing it.
    joined += lines[i];
  }
  std::string spaced = references;
  // Each inserted space breaks the "><" it was put in, so find moves on to the next pair.
  for (size_t at; (at = spaced.find("><")) != std::string::npos;) {
    spaced.insert(at + 1, " ");
  }
  EXPECT_EQ(spaced, joined);

  // Summary is 9 + 60 + 3 + 20 = 92 bytes, and one space of its three begins the continuation. In
  // the last Keywords case the keyword and its 70 a's make 80 bytes, so the first fold comes right
  // after the keyword.
  struct {
    std::string line;
    std::string text;
  } cases[] = {
      // A Message-ID of 90 bytes folds once, after the keyword.
      {"Message-ID: <" + std::string(76, 'm') + ">",
       "Message-ID:\r <" + std::string(76, 'm') + ">\r"},
      // 78 bytes are not folded; adjacent identifiers are left alone.
      {"References: <" + std::string(61, 'r') + "><x>",
       "References: <" + std::string(61, 'r') + "><x>\r"},
      // Spaces before the fold are dropped from the end of the line.
      {"Summary: " + std::string(60, 'a') + "   " + std::string(20, 'b'),
       "Summary: " + std::string(60, 'a') + "\r " + std::string(20, 'b') +
           "\r"},
      // Spaces cut before a fold still count for the next limit.
      {"Keywords: " + std::string(60, 'a') + "    " + std::string(78, 'b') +
           " " + std::string(10, 'c'),
       "Keywords: " + std::string(60, 'a') + "\r " + std::string(78, 'b') +
           "\r " + std::string(10, 'c') + "\r"},
      // A word longer than the room stops the folding.
      {"Keywords: " + std::string(70, 'a') + " " + std::string(90, 'b'),
       "Keywords:\r " + std::string(70, 'a') + "\r " + std::string(90, 'b') +
           "\r"},
      // Other keywords are never folded.
      {"X-Long: " + std::string(40, 'a') + " " + std::string(40, 'b'), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, Convert(Rules(ArticleKind::kNews), {c.line}).text)
        << c.line;
  }
  // The same unknown line is kept whole in mail, at 89 bytes, because only the listed keywords
  // fold.
  EXPECT_EQ(
      "X-Long: " + std::string(40, 'a') + " " + std::string(40, 'b') + "\r",
      Convert(Rules(ArticleKind::kMail),
              {"X-Long: " + std::string(40, 'a') + " " + std::string(40, 'b')})
          .text);
}

TEST(HeaderConvertTest, RecipientLinesOfMail) {
  AliasTable aliases;
  AddAliasLine("jane@d.org Jane Doe", &aliases);
  AddAliasLine("bob@d.org Bob", &aliases);
  SortAliases(&aliases);
  Rules r(ArticleKind::kMail);
  r.aliases = &aliases;
  // A known alias from a To line wins even over an earlier Cc. Otherwise a known alias from any
  // recipient line stays once found. Unknown addresses alone give "<unknown at this site>", and no
  // recipient line leaves the field empty. Each address of a list is looked up.
  struct {
    std::vector<std::string> lines;
    std::string to_name;  // before the first NUL
  } cases[] = {
      {{}, ""},
      {{"To: x@y.org"}, "<unknown at this site>"},
      {{"To: x@y.org", "Cc: bob@d.org"}, "Bob"},
      {{"To: jane@d.org", "Cc: bob@d.org"}, "Jane Doe"},
      {{"Apparently-To: bob@d.org", "To: x@y.org"}, "Bob"},
      {{"Cc: bob@d.org", "To: jane@d.org"}, "Jane Doe"},
      {{"To: x@y.org, bob@d.org"}, "Bob"},
  };
  for (const auto& c : cases) {
    const Converted out = Convert(r, c.lines);
    EXPECT_EQ(c.to_name, gw::FieldText(out.article.header.to_name))
        << (c.lines.empty() ? "" : c.lines[0]);
  }
}

// A kept line gets "@" for each control-A, even at the start of a mail line. The 81-byte subject
// is kept because it is longer than its field.
TEST(HeaderConvertTest, NoKludgeFromOutside) {
  const Converted news =
      Convert(Rules(ArticleKind::kNews),
              {"Organization: \x01INTL 1:2/3 4:5/6", "X-Dropped: \x01x",
               "Subject: \x01" + std::string(80, 's')});
  EXPECT_EQ("Organization: @INTL 1:2/3 4:5/6\rSubject: @" +
                std::string(80, 's') + "\r",
            news.text);
  // The literal is split because "\x01F" would be read as a single hex escape, F being a hex
  // digit.
  const Converted mail = Convert(Rules(ArticleKind::kMail), {"\x01"
                                                             "FMPT: 6",
                                                             "X-A: \x01\x01"});
  EXPECT_EQ("@FMPT: 6\rX-A: @@\r", mail.text);

  std::string body = "\x01TOPT 5\x01\r";
  DefuseKludgeMarks(&body);
  EXPECT_EQ("@TOPT 5@\r", body);
}

// A NUL would end the message text for every reader and hide what follows.
TEST(HeaderConvertTest, NoTextEndFromOutside) {
  // The length is given because otherwise the literal's NUL would end the string at "a".
  const Converted news = Convert(Rules(ArticleKind::kNews),
                                 {std::string("Organization: a\0b", 17)});
  EXPECT_EQ("Organization: a b\r", news.text);
  // In body text too, NUL becomes a space and control-A becomes "@", while the carriage return
  // stays.
  std::string body("x\0\x01y\r", 5);
  DefuseKludgeMarks(&body);
  EXPECT_EQ("x @y\r", body);
}

}  // namespace
}  // namespace quellin
