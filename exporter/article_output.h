// Article output: the rnews batch and the KA9Q NOS mail queue.
//
// News batch output appends every article of the run to the OUTFILE file:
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
// client, is written after the text file.
//
// The bytes are made here and go out with the group of their message
// (exporter/export_journal.h): journaled first, then written.
#ifndef EXPORTER_ARTICLE_OUTPUT_H_
#define EXPORTER_ARTICLE_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "exporter/export_journal.h"
#include "exporter/exporter_config.h"

namespace ferrit {

// One article: its header block and body (LF line ends) and its signature
// lines (each ended by LF), and the From line of its header.
struct OutgoingArticle {
  std::string_view header_block;
  std::string_view body;
  std::string_view signature;
  std::string_view from_line;
};

// The article's batch line, "#! rnews <bytes>" LF, or "" with NORNEWS:
// the batch takes the line, then the header block, body and signature.
std::string BatchLine(const ExporterSettings& settings,
                      const OutgoingArticle& a);

// The KA9Q queue's next job number: the sequence file read once (0 when it
// cannot be read), then counted on past every text file in use.
struct Ka9qQueue {
  int32_t sequence = 0;  // last job number used, 0 until read
};

// The job of one article in the spool directory, numbered on from *queue;
// its number is claimed with an empty text file.
struct Ka9qJob {
  std::string text_path;
  std::string text;
  std::string work_path;
  std::string work;
};
Ka9qJob PlanKa9qJob(const ExporterSettings& settings, const OutgoingArticle& a,
                    Ka9qQueue* queue);

// The sequence file of the spool directory.
std::string SequenceFile(const ExporterSettings& settings);

// The sender line of a work file: the From line's value up to its first
// "(" without trailing spaces, or the whole value.
std::string WorkFileSender(std::string_view from_line);

// Text with every LF written as CR LF.
std::string WithCrLf(std::string_view text);

}  // namespace ferrit

#endif  // EXPORTER_ARTICLE_OUTPUT_H_
