// Writing one article into its target areas.
//
// Every target of an article gets one stored message (common/
// stored_message.h): the next number of its area (the area's directory is
// searched once per run, at its first message; later messages take the
// next number from the table), the 190-byte header, then the text:
//
//   news: each KLUDGE line          ^A text CR
//   mail: INTL, FMPT, TOPT lines    ^A "INTL 2:345/6 1:234/5" CR ...
//   the kept header lines           each ending with CR
//   CR                              the empty line
//   body lines                      trailing spaces removed, CR each
//
// No NUL ends the text.  An echo area gets its high-water-mark message
// (1.MSG) before its first message of the run and numbers from 2; the
// netmail area numbers from 1.  All of the article's messages stay open
// while its body streams through: each body line is written to all of them,
// in blocks gathered in one staging buffer, never holding the body.  Each
// message is visible under its number only once the article is complete
// (common/stored_message.h); the unfinished messages a killed run left in an
// area are removed when the area is first used.
//
// An area whose numbers are used up (it holds 32767.msg, or a file numbered
// above) is reported once per run, "Area full: " + its directory; its
// articles go to the bad messages area instead when there is one, and
// otherwise their inbound file is kept.  A message that cannot be created
// for any other reason than a taken name (an area the run may not write, a
// full disk, too many open files) is reported once per area and run with
// its error number and name, and its inbound file is kept; the run takes
// the write-failure exit code for both.
//
// A control-A in text from outside (header and body lines) is written as
// "@", so that no article can add a kludge line.  When writing fails, the
// article's messages are incomplete: the caller removes them with
// DiscardMessages before the run ends.
#ifndef TOSSER_MESSAGE_SET_H_
#define TOSSER_MESSAGE_SET_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/inbound_cycle.h"
#include "common/stored_message.h"
#include "tosser/tosser_article.h"
#include "tosser/tosser_config.h"

namespace quellin {

// What the writing needs for the run.
struct WriteContext {
  const TosserSettings* settings = nullptr;
  AreaTable* areas = nullptr;
  gw::GatewayLog* log = nullptr;
  std::string news_kludges;  // the KLUDGE lines as written
  std::string mail_kludges;  // the INTL, FMPT and TOPT lines as written
};

// The INTL, FMPT and TOPT lines of mail from `from` to `to`: INTL when the
// zones differ and neither is 0, FMPT for an origin point, TOPT for a
// destination point.
std::string MailKludgeLines(const gw::FidoAddress& from,
                            const gw::FidoAddress& to);
// The KLUDGE lines of the settings as written.
std::string NewsKludgeLines(const std::vector<std::string>& kludges);

// The article's open messages.  Holds open files: must stay in place.
struct MessageSet {
  std::vector<std::unique_ptr<gw::NewMessage>> messages;  // one per target
  std::vector<TossAreaEntry*> areas;  // the area of each target
  std::vector<char> open;             // per target: its message is open
  size_t targets = 0;                 // targets of the current article
  size_t open_count = 0;
  std::string staged;          // text not yet written
  int64_t pending_spaces = 0;  // spaces at the end of a body piece
  // Directories messages were created in since they were last synced.
  std::vector<std::string> unsynced_dirs;
};

// Opens and begins the message of every target of the article (console
// lines when verbose, counts for the summary).  A target whose directory
// does not exist is reported and skipped.  A full area's target becomes the
// bad messages area (article->targets changes) when there is one; when
// there is none, or a message cannot be created, *keep asks to keep the
// inbound file.  False on a fatal failure.
bool StartMessages(WriteContext* w, TosserArticle* article, MessageSet* set,
                   gw::KeepFile* keep, gw::Failure* failure);

// True when at least one message is open.
inline bool AnyOpen(const MessageSet& set) { return set.open_count > 0; }

// Body text, in the pieces the article reader hands out: a piece that does
// not end its line, or one or more complete lines each ending with LF.
bool WriteBodyPiece(MessageSet* set, std::string_view piece, gw::Failure* f);
bool WriteBodyLines(MessageSet* set, std::string_view lines_lf, gw::Failure* f);

// Writes what is staged and gives every open message its number.  A message
// that cannot be given one is reported and dropped, and *keep asks to keep
// the inbound file.  False on a fatal failure.
bool CloseMessages(WriteContext* w, MessageSet* set, gw::KeepFile* keep,
                   gw::Failure* failure);

// Drops every open message (errors ignored): the article could not be
// written whole.
void DiscardMessages(MessageSet* set);

}  // namespace quellin

#endif  // TOSSER_MESSAGE_SET_H_
