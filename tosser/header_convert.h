// Header conversion: what the header lines of an article become in the
// messages tossed from it.
//
// Each header line (unfolded, as the article reader hands it over) is read
// once.  It may fill fields of the message header (from_name, to_name,
// subject, date_time), give the article's newsgroups, path and cancel state,
// and is then either kept for the message text or dropped.  The keyword is
// the text before the line's first space, compared in upper case with its
// colon; the value is the text after that space without leading spaces.
//
//   Control:   news: "cancel " (any case) at the start marks a cancel  kept
//   Date:      date_time, in local time                                kept
//   From:      news: from_name                                         kept
//   Newsgroups: news: the newsgroups, lower case                       kept
//   Path:      the path, lower case               kept with KEEPPATH, folded
//   Received:                                  kept with KEEPRECEIVED only
//   Subject:   subject, 71 bytes                  kept with KEEPSUBJECT or
//                                                 when 72 bytes or longer
//   To:, Cc:, Apparently-To:   mail: to_name                          kept
//   Distribution: Expires: Followup-To: Keywords: Lines: Message-ID:
//   Organization: Posted: References: Reply-To: Sender: Summary:
//                                                  kept, folded at spaces
//   any other                                  news: dropped; mail: kept
//
// With a board character set (CHARSET), each line is first put into it:
// encoded words decoded (not in the lines that carry identifiers: Path,
// Newsgroups, Message-ID, References and the like), undeclared 8-bit text
// taken as UTF-8 where valid, else Latin-1, then converted.  The names and
// the subject are cut between characters.  The MIME lines (MIME-Version,
// Content-*) no longer describe the text and are dropped; the body's
// Content-Type, Content-Transfer-Encoding and Content-Disposition values
// are kept in the article for the body's conversion.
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

#include "common/charset.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "tosser/alias_table.h"
#include "tosser/tosser_article.h"
#include "tosser/tosser_config.h"

namespace quellin {

// The settings the conversion follows.
struct HeaderRules {
  bool keep_path = false;
  bool keep_received = false;
  bool keep_subject = false;
  int16_t time_offset = 0;  // minutes to add to local time for GMT
  std::string_view month_string = gw::kDefaultMonthString;
  const AliasTable* aliases = nullptr;  // nullptr: no alias known
  // The board's character set; nullptr: bytes stay as they come.
  const gw::BoardCharset* charset = nullptr;
  // The time a Date value that cannot be read stands for; nullptr reads the
  // clock.
  const host::LocalTime* now = nullptr;
};

// The rules of a run's configuration; `month_string` is the log's.
HeaderRules MakeHeaderRules(const TosserConfig& config,
                            std::string_view month_string);

// Converts one header line of `article` in place: it becomes the text to
// write (ending with a carriage return, folded lines holding inner ones) or
// "" when it is dropped.  Fills the article's message header (from_name,
// to_name, subject, date_time), newsgroups, path, cancel and to-name flags.
// A Newsgroups line of a news article is appended to *shown (when given),
// for the verbose console line that the article's length completes.
void ConvertHeaderLine(const HeaderRules& rules, std::string* line,
                       TosserArticle* article, std::string* shown);

// ConvertHeaderLine for the article's header lines, in order.
void ConvertHeaders(const HeaderRules& rules, TosserArticle* article,
                    std::string* shown);

// The date_time text of a Date value: "07 Mar 93  14:02:33", local time.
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
