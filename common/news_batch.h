// NewsBatch: rnews news batches, as read from the inbound directory and as
// appended to the per-downlink outbound batches.
//
// Byte layout.  A batch is a sequence of articles, each introduced by a batch
// line and followed by exactly the number of bytes that line announces:
//
//   "#! rnews " <length in decimal> LF
//   <header line> LF          (one or more)
//   LF                        (the empty line ending the headers)
//   <body line> LF            (any number)
//
// The length counts every byte of the article: for each line its characters
// plus one for its line feed (a carriage return before the line feed is an
// ordinary, counted byte).  Bytes between the end of one article and the next
// batch line belong to no article and are skipped, and so is everything
// before the first batch line (the "#! cunbatch" line of a compressed batch,
// for example).  The prefix "#! rnews " is matched without regard to case.
//
// Reading.  The article reader is pull style: NextEvent returns the next of
// four events.
//   * start of article: the announced length;
//   * end of headers: the header lines, unfolded (a line beginning with a
//     byte below 33 continues the previous header: its leading blanks and
//     control bytes are replaced by a single space; a continuation line of
//     nothing but those adds nothing), and the count of announced bytes
//     still to come;
//   * body line: one line, streamed from the read block; a line that does
//     not lie inside one block arrives as several body-line events, all but
//     the last marked partial, so a body line is never held whole;
//   * end of batch: the file is exhausted.
// Every raw line read costs its length plus one from the announced count.  A
// body line that runs past the announced end is cut to exactly the bytes
// still announced and reported as "ERROR in format of file: " + file name.
// An article whose count runs out at or before its empty line (a count of 0
// or less among them) is dropped and reported the same way.
//
// Line ends.  A line ends with a line feed; a carriage return right before
// it belongs to the line end (CR LF, as files written on Windows or copied
// from the Internet end their lines), never to the line, so the empty line
// is an empty line whatever its line end.  The count covers the whole CR LF
// unless KILLCR (kill_cr) says the batch's counts leave the CRs out.
//
// The header store keeps one article's header lines.  Its capacity is the
// HEADERLINES setting; when an article has more header lines the store grows
// by 10 lines (with two warnings) and keeps the larger capacity for the rest
// of the run.  It never holds more than kMaxHeaderLines lines or
// kMaxHeaderBytes bytes of text (nor is a longer raw header line assembled),
// so hostile input cannot exhaust memory.  An article whose header passes
// either bound is oversized: the store keeps the lines that fit, the rest of
// its header is read and counted but not kept, and its end of headers says
// so; the caller passes it over, and the reader goes on with its body and
// the articles after it.  Lines skipped while searching for a batch line are
// never held beyond their first kMaxBatchLineBytes bytes, which are all a
// batch line's length is read from.
//
// Mail.  A reader given a mail pattern also recognizes a mail file: a line
// met while searching for a batch line that begins with the pattern
// (compared with case) starts a mail article, which has no announced length
// and runs to the end of the file.  The pattern line itself belongs to no
// article.  Each line searched is tested for the pattern before it is tested
// for a batch line.  Mail whose headers run to the end of the file has
// them ended there: it is a message with an empty body.
//
// Writing.  An article goes out as its batch line with the new length, its
// header lines, the empty line, and then its body lines as they arrive, each
// line followed by a single line feed.  The new length is the header bytes as
// written (each line plus one), plus one for the empty line, plus the count
// still announced at the end of headers.
#ifndef COMMON_NEWS_BATCH_H_
#define COMMON_NEWS_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/line_reader.h"

namespace gw {

inline constexpr std::string_view kBatchLinePrefix = "#! rnews ";
inline constexpr int kDefaultHeaderLines = 40;
inline constexpr int kHeaderLinesGrowth = 10;
// Upper bounds of the header store.
inline constexpr int kMaxHeaderLines = 32767;
inline constexpr size_t kMaxHeaderBytes = 1024 * 1024;
inline constexpr size_t kMaxBatchLineBytes = 64 * 1024;

// What is reported (flag "!") of an article passed over because its header
// is oversized, in the inbound file `file_name`.
std::string OversizedHeaderMessage(std::string_view file_name);

// True when the first 9 bytes of `line`, lower-cased, are "#! rnews ".
bool IsBatchLine(std::string_view line);

// The announced length of a batch line: the text after the first 9 bytes,
// spaces skipped, then an optional sign, decimal digits and an optional
// fraction ("." and digits) rounded half away from zero; anything else ends
// the number (so "1e3" is 1 and "0x10" is 0).  No digit gives 0.  Values
// beyond the signed 32-bit range are held at its ends.
int32_t ParseBatchLength(std::string_view line);

// One article's header lines.  lines[0 .. count) are the article's lines;
// entries at count and beyond are spare storage reused by later articles.  The
// caller may edit, insert or remove lines (keeping count <= lines.size()).
struct HeaderStore {
  std::vector<std::string> lines;
  int count = 0;
  int capacity = kDefaultHeaderLines;  // grows by 10 when exceeded
};

// Empties the store and sets its capacity (the HEADERLINES setting).
void ResetHeaderStore(HeaderStore* store, int capacity);

enum class BatchEventKind {
  kStartOfArticle,  // length: the announced length
  kEndOfHeaders,    // reader->headers holds the lines; remaining
  kBodyLine,        // line, line_lf; remaining
  kEndOfBatch,      // owed
};

struct BatchEvent {
  BatchEventKind kind = BatchEventKind::kEndOfBatch;
  // kStartOfArticle: the announced length, and whether the article is mail
  // (begun by the mail pattern; no length).
  int32_t length = 0;
  bool mail = false;
  // kEndOfHeaders: the announced bytes still to come after the empty line,
  // never more than the file can still deliver (see NextEvent); use it for
  // the new length.  kBodyLine: what is still announced after this line.
  int64_t remaining = 0;
  // kEndOfHeaders: the header passed the bounds of the header store, which
  // holds only the lines that fitted; the article is to be passed over.
  bool oversized = false;
  // kBodyLine: the line without its line feed, and the same bytes followed by
  // the line feed (write line_lf to pass the line on).  Valid until the next
  // call on the reader.  When `partial`, this is only a piece of a line whose
  // later bytes follow in the next body-line events: line_lf is then the
  // same as line, without a line feed.
  std::string_view line;
  std::string_view line_lf;
  bool partial = false;
  // kEndOfBatch: when the file ended inside an article's body, the bytes that
  // article still owes to the length given at its end of headers; 0
  // otherwise.  A writer that has passed the article on must pad it (see
  // PadArticle) so the next article's batch line is not taken as body.
  int64_t owed = 0;
  // kEndOfBatch: the file ended inside an article (after its batch line and
  // before its announced length was used up); always so for mail.
  bool cut_short = false;
};

// The article reader: one per run, opened on each inbound file in turn.  The
// header store and its capacity live for the whole run.  Holds an open file:
// must not be moved or copied while open.
struct ArticleReader {
  LineReader input;
  HeaderStore headers;
  GatewayLog* log = nullptr;  // warnings and format errors go here
  std::string file_name;      // bare inbound file name, for messages
  // State of the article being read.
  bool in_article = false;   // a batch line has been read
  bool in_body = false;      // the empty line after the headers has been read
  bool mail = false;         // the article is mail
  bool have_header = false;  // a header line has been started
  bool oversized = false;    // the header passed the store's bounds
  int64_t remaining = 0;     // announced length minus bytes consumed
  int64_t owed = 0;          // bytes still owed to the length given out
  size_t header_bytes = 0;   // text held in the store for this article
  std::string cut;           // a cut body line with its line feed
  std::string scratch;       // a batch or header line read in pieces
  // A body line being handed out in pieces: the bytes of it that the count
  // still covers (the rest is cut), and how many of them have gone out.
  bool mid_line = false;
  int64_t line_budget = 0;
  int64_t line_out = 0;
  // When set, a body-line event may carry a run of several complete body
  // lines from the read block: line_lf then holds them all, each with its
  // line feed (and line the same without the last line feed).  For callers
  // that only pass body lines on; the bytes and the counting are the same.
  bool body_runs = false;
  // The mail pattern; empty when no file is read as mail.
  std::string mail_pattern;
  // Format errors reported for the file ("ERROR in format of file").
  int format_errors = 0;
  // KILLCR: the counts leave out the carriage returns of CR LF line ends.
  bool kill_cr = false;
  // Set by a caller that passes articles on: the count given at the end of
  // headers is made exact for the body as handed out, its CR LF line ends
  // as line feeds alone (the body is looked through once ahead).
  bool exact_lengths = false;
};

// Opens `path` with the line reader (buffer size `buffer_size`, the INBUFFER
// setting; r->input.min_block is kept) for reading articles.
// `file_name` is the bare name used in messages.  When the file is empty
// r->input.status is 0 after a successful open.  On failure returns false with
// *err = "(Err = n) Can't open input file " + file_name (or "Error reading
// input file " when the first block cannot be read).
bool OpenArticleReader(ArticleReader* r, std::string_view path,
                       std::string_view file_name, int buffer_size,
                       std::string* err);

// Returns the next event in *event.  After kEndOfBatch the file is closed and
// further calls return kEndOfBatch again.  On a fatal failure returns false
// with *err set to the complete message for the caller's fatal error:
// "(Err = n) Error reading input file " + file_name.
//
// Side effects, through r->log: the two "!" warnings "Excessive header
// lines-check config (HEADERLINES)" and "Attempting to increase header
// storage area" when the store grows, and, for a cut body line, an empty
// console line and the "!" report "ERROR in format of file: " + file_name,
// the same for a dropped article.
//
// When the announced length exceeds what is left of the file, the length
// given at kEndOfHeaders is held to the bytes the file can still deliver
// (plus one for a missing final line feed); the reading itself still follows
// the announced count.
bool NextEvent(ArticleReader* r, BatchEvent* event, std::string* err);

// Closes the inbound file if it is still open.
void CloseArticleReader(ArticleReader* r);

// ------------------------------------------------------------------ writing

// The new length: sum of (length + 1) over lines[0 .. count), plus 1 for the
// empty line, plus `remaining`.
int64_t NewArticleLength(const std::string* lines, int count,
                         int64_t remaining);

// Replaces *out by the start of an outbound article: "#! rnews " + length in
// decimal + LF, each of lines[0 .. count) + LF, and LF.  Built once and
// written to every outbound batch that takes the article.
void BuildArticleHead(int64_t length, const std::string* lines, int count,
                      std::string* out);

// Writes the article start built by BuildArticleHead.
bool WriteArticleHead(host::File* f, std::string_view head, int* err);

// Writes one body line as delivered by the reader (event.line_lf: the line
// and its line feed) in one buffered write.
bool WriteBodyLine(host::File* f, std::string_view line_lf, int* err);

// Writes `owed` line feeds, completing an article whose inbound batch ended
// before its announced length, so the outbound batch stays parseable.
bool PadArticle(host::File* f, int64_t owed, int* err);

}  // namespace gw

#endif  // COMMON_NEWS_BATCH_H_
