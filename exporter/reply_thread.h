// Reply threading: the answered message of a reply and the reply banner.
//
// A message that came in from Usenet, or that this program exported before,
// holds the article's header lines at the top of its text, each line ended
// by a CR, after the FidoNet control lines and before an empty line:
//
//   ^AMSGID: ...CR
//   Newsgroups: comp.dos CR
//   Subject: Modems CR
//   Message-ID: <1993Mar5.f3a12@bbs> CR
//   From: john.smith@bbs (John Smith) CR
//   Date: Fri, 5 Mar 93 19:22:05 GMT CR
//   References: <a@x> <b@y> CR
//    <c@z> CR                                  (a continuation line)
//   CR
//   body ...
//
// A reply names the message it answers by its reply-to number.  When that
// message exists in the same area and its subject agrees with the reply's in
// the first 16 characters (reply prefixes removed, case ignored), its header
// lines give the reply's newsgroups (Followup-To before Newsgroups), its
// References line (the parent's references and Message-ID) and its subject
// ("Re: " + the parent's).  Every failure on the way simply means that the
// reply has no parent.
//
// The reply banner replaces a "%R" marker line of the reply text: by
// default "In article %m dated %d, %f wrote:" with the parent's Message-ID,
// date and author put in.
#ifndef EXPORTER_REPLY_THREAD_H_
#define EXPORTER_REPLY_THREAD_H_

#include <string>
#include <string_view>

#include "common/stored_message.h"

namespace ferrit {

// The parent's data for one reply; everything empty when there is none.
struct ParentData {
  bool has_parent = false;
  std::string date;        // value of the parent's Date line
  std::string from;        // value of its From line
  std::string message_id;  // value of its Message-ID line
  std::string newsgroups;  // its Followup-To, else its Newsgroups
  std::string references;  // "References: " ... + its Message-ID
  std::string subject;     // "Re: " + its subject without reply prefixes
};

// The most of a parent's text that is looked at.
inline constexpr size_t kParentTextLimit = 4096;

// The parent header block of a message text: every space right before a CR
// removed, cut after the CR that ends the last line before the first empty
// line (the whole text when there is none), one CR put in front.
std::string ParentHeaderBlock(std::string_view text);

// The value of the first line of the block that starts right after a CR
// with `name` (which holds the colon and, for most names, a space): the
// rest of that line trimmed of spaces.  The block's last line counts like
// any other.  "" when there is no such line.
std::string HeaderValue(std::string_view block, std::string_view name);

// The parent data from an answered message's subject field and the start of
// its text, for a reply whose normalised subject is `reply_subject`.
// With `board_charset` (a converter name; CHARSET) the reply subject is
// UTF-8, the parent's subject and author are decoded from the parent's set
// (its CHRS line, else the board's) into UTF-8, encoded words included,
// and the subjects are compared in their first 16 characters.
ParentData ParentFromText(std::string_view parent_subject_field,
                          std::string_view parent_text,
                          std::string_view reply_subject,
                          std::string_view board_charset = "");

// Looks up the message that `reply` answers: directory + its reply-to
// number + ".msg", when that number is above 1, the file can be read and
// holds at least 192 bytes.  Never reports anything.
ParentData FindParent(const gw::StoredMessageHeader& reply,
                      std::string_view reply_subject,
                      std::string_view directory,
                      std::string_view board_charset = "");

// The banner with every "%d" (any case) replaced by the parent's date, then
// every "%f" by its author, then every "%m" by its Message-ID.
std::string ExpandBanner(std::string_view banner, const ParentData& parent);

// What replaces the marker in the article: the expanded banner when the
// configured banner is not empty and there is a parent, else "".
std::string ArticleBanner(std::string_view banner, const ParentData& parent);

// Fills the reply banner into `text`, whose lines end with `line_end` (LF
// in the article, CR in the rewritten message).  Nothing changes unless the
// first "%R" + line end (any case) starts a line (the first line too);
// then every "%R" followed by the line end becomes `replacement`, or the
// marker and its line end are removed when `replacement` is empty.  Returns
// whether the text changed that way: the article's kept banner is then its
// replacement, and the rewritten message is given the kept banner.
bool ApplyReplyMarker(std::string* text, char line_end,
                      std::string_view replacement);

}  // namespace ferrit

#endif  // EXPORTER_REPLY_THREAD_H_
