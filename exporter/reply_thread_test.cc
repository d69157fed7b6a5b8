/*
 * Tests reply threading: header values from the CR-ended block, the parent's data from a tossed
 * text and from a stored message file, the 4096-byte limit, and %R marker lines replaced by the
 * expanded banner for both LF and CR line ends.
 */
#include "exporter/reply_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace ferrit {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A tossed message's text: control lines, header lines, empty line, body.
std::string Tossed(const std::string& headers) {
  // The CR after the headers makes the empty line that ends the header block.
  return "\x01MSGID: 1:2/3 1234\r" + headers + "\rHello there \r";
}

// There is no References line, so a found parent's References is only its Message-ID. These 124
// bytes fit in the limit test's second text.
const std::string kHeaders =
    "Newsgroups: comp.dos,comp.misc\r"
    "Subject: Re: Modems\r"
    "Message-ID: <p@q>\r"
    "From: ann@x.org (Ann)\r"
    "Date: Fri, 5 Mar 93 14:22:05 GMT\r";

TEST(ReplyThreadTest, HeaderValueTable) {
  // "ubject: " finds nothing because a name counts only right after a CR. The unended last line
  // still counts, and values are trimmed on both sides.
  const std::string block = "\rSubject:   Modems  \rX: 1\rEmpty: \rLast: end";
  struct Case {
    std::string name, want;
  };
  const Case cases[] = {
      {"Subject: ", "Modems"}, {"X: ", "1"},      {"Empty: ", ""},
      {"Last: ", "end"},       {"Missing: ", ""}, {"ubject: ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderValue(block, c.name), c.want) << c.name;
  }
}

TEST(ReplyThreadTest, ParentHeaderBlockStopsAtTheFirstEmptyLine) {
  // The line of three spaces loses them and so ends the block. A leading CR does not end it,
  // because the block's own first CR is not counted.
  EXPECT_EQ(ParentHeaderBlock("A: 1  \rB: 2\r   \rbody\r\rmore"),
            "\rA: 1\rB: 2\r");
  EXPECT_EQ(ParentHeaderBlock("A: 1\rB: 2"), "\rA: 1\rB: 2");
  EXPECT_EQ(ParentHeaderBlock("\rA: 1\r"), "\r\rA: 1\r");
}

TEST(ReplyThreadTest, ParentTable) {
  struct Case {
    std::string name, subject_field, text, reply_subject;
    bool has_parent;
    std::string newsgroups, references, subject;
  };
  const std::string refs = "References: <a@b>\r <c@d>   \r";
  // Subjects match after reply prefixes are stripped and case is ignored, over 16 characters only
  // ("A LONG SUBJECT L"). When a Subject line is present, it gives the result's subject. A
  // continuation line is joined with its trailing spaces gone, before the Message-ID is added.
  // "\r\r" ends the block before any header.
  const Case cases[] = {
      {"found", "Re: Modems", Tossed(kHeaders), "Re: re: modems", true,
       "comp.dos,comp.misc", "References: <p@q>", "Re: Modems"},
      {"followup-to wins", "Modems", Tossed(kHeaders + "Followup-To: poster\r"),
       "Modems", true, "poster", "References: <p@q>", "Re: Modems"},
      {"continued references", "Modems", Tossed(kHeaders + refs), "Modems",
       true, "comp.dos,comp.misc", "References: <a@b> <c@d> <p@q>",
       "Re: Modems"},
      {"references as the last line", "Modems",
       "Message-ID: <p@q>\rFrom: a\rDate: d\rNewsgroups: g\rReferences: <r@s>",
       "Modems", true, "g", "References: <r@s> <p@q>", "Re: Modems"},
      {"first 16 characters agree", "A long subject line one", Tossed(kHeaders),
       "a long subject lINE two", true, "comp.dos,comp.misc",
       "References: <p@q>", "Re: Modems"},
      {"subjects differ", "Modems", Tossed(kHeaders), "Modem", false, "", "",
       ""},
      {"no message-id", "Modems",
       "Newsgroups: g\rFrom: a\rDate: d\r" + refs + "\r", "Modems", false, "",
       "", ""},
      {"no date", "Modems", "Newsgroups: g\rFrom: a\rMessage-ID: <m>\r\r",
       "Modems", false, "", "", ""},
      {"no from", "Modems", "Newsgroups: g\rDate: d\rMessage-ID: <m>\r\r",
       "Modems", false, "", "", ""},
      {"no newsgroups", "Modems", "From: a\rDate: d\rMessage-ID: <m>\r\r",
       "Modems", false, "", "", ""},
      {"header lines after the empty line", "Modems", "\r\r" + kHeaders,
       "Modems", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // With no board charset nothing is decoded, and the upper-cased subject starts are compared
    // byte by byte.
    ParentData p = ParentFromText(c.subject_field, c.text, c.reply_subject);
    EXPECT_EQ(p.has_parent, c.has_parent) << c.name;
    EXPECT_EQ(p.newsgroups, c.newsgroups) << c.name;
    EXPECT_EQ(p.references, c.references) << c.name;
    EXPECT_EQ(p.subject, c.subject) << c.name;
  }
}

TEST(ReplyThreadTest, OnlyTheFirst4096BytesAreRead) {
  // The first 4096 bytes end after "Newsg", so no header is whole. In the second text, 3960 + 1 +
  // 124 = 4085 bytes fit.
  std::string text = std::string(4090, 'x') + "\r" + kHeaders;
  EXPECT_FALSE(ParentFromText("Modems", text, "Modems").has_parent);
  text = std::string(3960, 'x') + "\r" + kHeaders;
  EXPECT_TRUE(ParentFromText("Modems", text, "Modems").has_parent);
}

std::string MessageFile(const std::string& subject, const std::string& text,
                        int reply_to = 0) {
  gw::StoredMessageHeader h;
  gw::SetField(&h.subject, subject);
  h.reply_to = reply_to;
  std::string out;
  h.EncodeTo(&out);
  return out + text;
}

TEST(ReplyThreadTest, FindParentTable) {
  TempDir dir;
  const std::string area = dir.path + "/";
  // The file name is upper-case, though the lookup builds "5.msg".
  WriteFile(dir / "5.MSG", MessageFile("Modems", Tossed(kHeaders)));
  // One text byte fails the length check, which asks for two. 7.msg passes that check but holds no
  // header lines.
  WriteFile(dir / "6.msg", MessageFile("Modems", "x"));
  WriteFile(dir / "7.msg", MessageFile("Modems", "xy"));
  struct Case {
    int reply_to;
    bool has_parent;
  };
  // Numbers up to 1 are rejected before any file is opened; 9 has no file.
  const Case cases[] = {{0, false}, {1, false}, {-3, false}, {9, false},
                        {6, false}, {5, true},  {7, false}};
  for (const Case& c : cases) {
    gw::StoredMessageHeader reply;
    reply.reply_to = c.reply_to;
    EXPECT_EQ(FindParent(reply, "Re: Modems", area).has_parent, c.has_parent)
        << c.reply_to;
  }
}

TEST(ReplyThreadTest, ReplyMarkerTable) {
  ParentData parent;
  parent.has_parent = true;
  parent.date = "Fri, 5 Mar 93";
  parent.from = "ann@x (Ann)";
  parent.message_id = "<p@q>";
  const std::string banner = "In article %m dated %d, %f wrote:";
  const std::string expanded =
      "In article <p@q> dated Fri, 5 Mar 93, ann@x (Ann) wrote:";
  struct Case {
    std::string name, text;
    bool has_parent;
    std::string banner, want, kept;
  };
  // Once the first marker starts a line, every "%R" plus line end is replaced, in any case and
  // mid-line too. A first marker mid-line or without a line end changes nothing. An empty
  // replacement removes the marker line and still counts as a change, keeping "".
  const Case cases[] = {
      {"banner", "Hi\n%R\n> x\n%r\n", true, banner,
       "Hi\n" + expanded + "\n> x\n" + expanded + "\n", expanded},
      {"no parent removes", "Hi\n%r\n> x\n", false, banner, "Hi\n> x\n", ""},
      {"empty banner removes", "Hi\n%R\nx\n", true, "", "Hi\nx\n", ""},
      {"mid-line first marker", "Hi %R\n%R\n", true, banner, "Hi %R\n%R\n", ""},
      {"at the very start", "%R\nHi\n", true, banner, expanded + "\nHi\n",
       expanded},
      {"marker without line end", "Hi\n%R", true, banner, "Hi\n%R", ""},
      {"later markers mid-line too", "a\n%R\nb %R\n", true, "[%M|%D]",
       "a\n[<p@q>|Fri, 5 Mar 93]\nb [<p@q>|Fri, 5 Mar 93]\n",
       "[<p@q>|Fri, 5 Mar 93]"},
  };
  for (const Case& c : cases) {
    ParentData p = parent;
    p.has_parent = c.has_parent;
    std::string text = c.text;
    std::string banner = ArticleBanner(c.banner, p);
    std::string kept;
    if (ApplyReplyMarker(&text, '\n', banner)) kept = banner;
    EXPECT_EQ(text, c.want) << c.name;
    EXPECT_EQ(kept, c.kept) << c.name;
    // The rewritten message gets the same banner.
    std::string cr_text = c.text;
    std::replace(cr_text.begin(), cr_text.end(), '\n', '\r');
    std::string cr_want = c.want;
    std::replace(cr_want.begin(), cr_want.end(), '\n', '\r');
    // When the LF pass changed nothing, kept is "", and the CR pass meets the same first marker
    // and changes nothing either.
    ApplyReplyMarker(&cr_text, '\r', kept);
    EXPECT_EQ(cr_text, cr_want) << c.name;
  }
}

TEST(ReplyThreadTest, BannerPlaceholdersAreFilledInOrder) {
  ParentData p;
  p.date = "%f";
  p.from = "%m";
  p.message_id = "<id>";
  // The date's "%f" is filled by the later %f pass and then becomes "<id>" in the %m pass, so
  // inserted values are searched by later passes.
  EXPECT_EQ(ExpandBanner("%D/%F/%M", p), "<id>/<id>/<id>");
}

}  // namespace
}  // namespace ferrit
