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
// The new content is written beside the message and put in its place in
// one step, so the message is either as it was or completely rewritten.
// The step is taken later, for many messages at once, once their articles
// and their new content are on the disk: a message is never marked sent
// while its article could still be lost.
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
#include "exporter/article_output.h"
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

// Copies header (reply links cleared) and text into the area of every other
// configured newsgroup of `newsgroups`.
void CopyToAreas(const CopyContext& c, std::string_view current_newsgroup,
                 std::string_view newsgroups,
                 const gw::StoredMessageHeader& header, std::string_view text);

// A rewritten message waiting to take the old one's place: its new
// content is written beside it, as number + ".$$$".  It keeps what its
// copies into other areas need (a message is at most MAXLENGTH long); they
// are made once it is in place.
struct PendingRewrite {
  std::string beside;
  std::string path;        // the message
  std::string directory;   // its area's directory
  std::string newsgroup;   // its area's newsgroup
  std::string newsgroups;  // the article's
  gw::StoredMessageHeader header;
  std::string text;  // the rewritten text without the tail, for the copies
};

// Writes header, text and tail beside the message; the message's open file
// is closed first.  A failure leaves the message as it was and is fatal
// ("Error writing output file", exit 3).  `newsgroups` are the article's.
bool WriteRewrite(ExportMessage* message, const gw::StoredMessageHeader& header,
                  const RewrittenText& rewritten, std::string_view newsgroups,
                  PendingRewrite* pending, gw::Failure* failure);

// Puts each pending rewrite in its message's place, in order, then makes
// its copies (when `copies` is not null), and empties the list.  The
// rewrites must be on the disk already.  A failure leaves that message and
// the later ones as they were (their rewrites deleted, no copies made) and
// is fatal as above.
bool PutRewrites(std::vector<PendingRewrite>* pending,
                 const CopyContext* copies, gw::Failure* failure);

// Has the articles written to `out` so far and the pending rewrites put on
// the disk (one sync of the output, one of each file system that holds
// rewrites), then puts the rewrites in place and makes their copies: a
// message is marked sent only once its article survives a crash or power
// cut, and copied only once it is marked.  A failure drops the rewrites
// left and is fatal as above.
bool MarkExported(ArticleOutput* out, std::vector<PendingRewrite>* pending,
                  const CopyContext* copies, gw::Failure* failure);

// Deletes the pending rewrites, leaving their messages as they were.
void DropRewrites(std::vector<PendingRewrite>* pending);

}  // namespace ferrit

#endif  // EXPORTER_MESSAGE_REWRITE_H_
