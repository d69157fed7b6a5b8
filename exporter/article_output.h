// Article output: the rnews batch and the KA9Q NOS mail queue.
//
// News batch output appends every article of the run to the OUTFILE file,
// which is opened on the first article and kept open:
//
//   "#! rnews " <bytes of header block + body + signature> LF  (unless NORNEWS)
//   header block (lines ended by LF, then an empty line)
//   body (lines ended by LF)
//   signature lines, each ended by LF
//
// KA9Q output turns every article into one queued mail job n, numbered on
// from the queue's sequence file, in the spool directory:
//
//   n.TXT          the header block, body and signature, every LF as CR LF
//   SEQUENCE.SEQ   the last job number used, CR LF
//   n.WRK          mail host CR LF, sender address CR LF, recipient CR LF
//
// A number whose n.TXT exists and is not empty is passed over, so no job is
// ever overwritten.  The work file, which makes the job visible to the mail
// client, is written last.
//
// An article is in the output whole or not at all: when writing it fails,
// the batch is cut back to its length before the article, and a job whose
// text file could not be completed is deleted (and gets no work file).  The
// failure is then fatal (exit code 3), before the message is marked sent.
#ifndef EXPORTER_ARTICLE_OUTPUT_H_
#define EXPORTER_ARTICLE_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"

namespace ferrit {

struct ArticleOutput {
  host::File batch;      // news batch output, open after the first article
  int32_t sequence = 0;  // KA9Q: last job number used, 0 until read
};

// One article: its header block and body (LF line ends) and its signature
// lines (each ended by LF), and the From line of its header.
struct OutgoingArticle {
  std::string_view header_block;
  std::string_view body;
  std::string_view signature;
  std::string_view from_line;
};

// Writes one article in the configured mode.
bool WriteArticle(const ExporterSettings& settings, const OutgoingArticle& a,
                  ArticleOutput* out, gw::Failure* failure);

// Makes what has been written durable before the source message is marked.
bool SyncOutput(ArticleOutput* out, gw::Failure* failure);

// The sender line of a work file: the From line's value up to its first
// "(" without trailing spaces, or the whole value.
std::string WorkFileSender(std::string_view from_line);

// Text with every LF written as CR LF.
std::string WithCrLf(std::string_view text);

}  // namespace ferrit

#endif  // EXPORTER_ARTICLE_OUTPUT_H_
