// Header conversion: what the header lines of an article become in the
// messages tossed from it.
//
// Each header line (unfolded, as the article reader hands it over) is read
// once.  It may fill fields of the message header (fromName, toName,
// subject, dateTime), give the article's newsgroups, path and cancel state,
// and is then either kept for the message text or dropped.  The keyword is
// the text before the line's first space, compared in upper case with its
// colon; the value is the text after that space without leading spaces.
//
//   Control:   news: "cancel " (any case) at the start marks a cancel  kept
//   Date:      dateTime, in local time                                 kept
//   From:      news: fromName                                          kept
//   Newsgroups: news: the newsgroups, lower case                       kept
//   Path:      the path, lower case               kept with KEEPPATH, folded
//   Received:                                  kept with KEEPRECEIVED only
//   Subject:   subject, 71 bytes                  kept with KEEPSUBJECT or
//                                                 when 72 bytes or longer
//   To:, Cc:, Apparently-To:   mail: toName                           kept
//   Distribution: Expires: Followup-To: Keywords: Lines: Message-ID:
//   Organization: Posted: References: Reply-To: Sender: Summary:
//                                                  kept, folded at spaces
//   any other                                  news: dropped; mail: kept
//
// A kept line ends with a carriage return; a folded line is split into
// physical lines of at most about 78 bytes, each continuation beginning
// with a space (a Path line is split after a "!").  A control-A in a kept
// line is written as "@", so that no text from outside becomes a kludge.
#ifndef TOSSER_HEADER_CONVERT_H_
#define TOSSER_HEADER_CONVERT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/stored_message.h"
#include "tosser/alias_table.h"

namespace quellin {

enum class ArticleKind { kNews, kMail };

// The settings the conversion follows.
struct HeaderRules {
  ArticleKind kind = ArticleKind::kNews;
  bool keep_path = false;
  bool keep_received = false;
  bool keep_subject = false;
  int16_t time_offset = 0;  // minutes to add to local time for GMT
  std::string_view month_string = gw::kDefaultMonthString;
  const AliasTable* aliases = nullptr;  // nullptr: no alias known
  // The time a Date value that cannot be read stands for; nullptr reads the
  // clock.
  const host::LocalTime* now = nullptr;
};

// What the header lines tell about the article.  Only the name, subject and
// date fields of `message` are written here.
struct HeaderFacts {
  gw::StoredMessageHeader message;
  std::string newsgroups;  // news: the Newsgroups value, lower case
  std::string path;        // the Path value, lower case
  bool cancel = false;
  bool to_name_found = false;
  // News: every Newsgroups line as it stands, for the verbose console line
  // that the article's length completes.
  std::string newsgroups_shown;
};

// Converts one header line in place: it becomes the text to write (ending
// with a carriage return, folded lines holding inner ones) or "" when it is
// dropped.
void ConvertHeaderLine(const HeaderRules& rules, std::string* line,
                       HeaderFacts* facts);

// The dateTime text of a Date value: "07 Mar 93  14:02:33", local time.
std::string ConvertedDate(std::string_view value, const HeaderRules& rules);

// Splits a kept Path line after "!" marks; a continuation is one space and
// the rest.  A single element longer than the room stops the splitting.
void FoldPathLine(std::string* line);

// Splits a kept line at spaces when it is longer than 78 bytes; the
// continuation begins with the space.  For References, adjacent message
// identifiers ("><") are first set apart by a space.
void FoldWordsLine(std::string* line, bool references);

}  // namespace quellin

#endif  // TOSSER_HEADER_CONVERT_H_
