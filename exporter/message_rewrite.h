// The rewrite of an exported message, and its copies into other areas.
//
// Once its article is out, the message is rewritten as the articles that
// come in from Usenet look in the area: the to-field becomes "All", the
// Sent attribute is set, and the article's header lines go into the text
// after its leading FidoNet control lines (lines ended by CR):
//
//   ^A control lines CR ...
//   Path: ... CR                 (KEEPPATH)
//   Newsgroups: ... CR
//   Subject: ... CR              (a subject over 71 characters, or KEEPSUBJECT)
//   Message-ID: ... CR
//   From: ... CR
//   Date: ... CR
//   References: ... CR           (folded into lines of about 78 characters,
//    ... CR                       each further line starting with a space)
//   Sender: ... CR               (when the article has one)
//   Organization: ... CR         (when configured)
//   Lines: n CR
//   CR                           (unless the text starts with an empty line)
//   the text, then the signature lines CR ...
//   the tail: tear, origin and SEEN-BY lines without empty lines (gated
//   messages, or with STRIPTEAR)
//
// The new content is written over the message in place once it and the
// article are in the journal (exporter/export_journal.h), which also
// finishes a rewrite cut short by a crash.
//
// When the article went to several newsgroups that have areas here, each
// of the other areas gets a copy (without the tail, reply links cleared) as
// its next free message number.
#ifndef EXPORTER_MESSAGE_REWRITE_H_
#define EXPORTER_MESSAGE_REWRITE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gateway_log.h"
#include "common/stored_message.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"

namespace ferrit {

// What the rewrite takes from the converted article.
struct RewriteInput {
  std::string_view newsgroups;
  std::string_view subject;
  std::string_view path_line;
  std::string_view message_id_line;
  std::string_view from_line;
  std::string_view date_line;
  std::string_view references;  // "References: ..." or empty
  std::string_view signature;   // signature lines, each ended by CR
  bool sender_on = false;
  bool gated = false;
  int line_count = 0;
  // 0x8D is a soft return (a line end); not where the message's character
  // set has a letter there (see article_body.h).
  bool soft_return = true;
};

// The references broken before the last space ahead of column 78 (and
// then every 79 characters or so), each line ended by CR.
std::string FoldReferences(std::string_view references);

// The rewritten text and tail of a message whose text (the bytes after its
// header) is `raw`.  `apply_marker` fills the reply banner into the text
// (lines ended by CR).
struct RewrittenText {
  std::string text;
  std::string tail;
};
RewrittenText RewriteText(
    std::string_view raw, const ExporterSettings& s, const RewriteInput& in,
    const std::function<void(std::string*)>& apply_marker);

// The header of the rewritten message: to "All", Sent set.
gw::StoredMessageHeader RewrittenHeader(const gw::StoredMessageHeader& h);

// What the copies need of the run.
struct CopyContext {
  std::vector<AreaEntry>* areas;
  gw::GatewayLog* log;
  int* last_file_count;  // the count of the most recent area scan
};

// The paths of the copies of a message: one in the area of every other
// configured newsgroup of `newsgroups`, as the area's next free number,
// appended to *paths.  The numbers are taken from the areas' states at
// once, so copies made later in the run do not take them again.
void PlanCopies(const CopyContext& c, std::string_view current_newsgroup,
                std::string_view newsgroups, std::vector<std::string>* paths);

// The header of a copy: the rewritten header with its reply links cleared.
// The copy's text is the rewritten text without the tail.
gw::StoredMessageHeader CopyHeader(const gw::StoredMessageHeader& rewritten);

}  // namespace ferrit

#endif  // EXPORTER_MESSAGE_REWRITE_H_
