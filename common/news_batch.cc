#include "common/news_batch.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "common/text.h"

namespace gw {

namespace {

// The count a mail article starts with: more than any file can hold.
constexpr int64_t kMailLength = int64_t(1) << 60;

void ResetArticle(ArticleReader* r) {
  r->in_article = false;
  r->in_body = false;
  r->mail = false;
  r->have_header = false;
  r->oversized = false;
  r->remaining = 0;
  r->owed = 0;
  r->header_bytes = 0;
  r->headers.count = 0;
  r->mid_line = false;
  r->line_budget = 0;
  r->line_out = 0;
}

// Reads a whole line in pieces and keeps no more than its first `cap` bytes:
// *text receives them (a view into the read block when the line came in one
// piece), *length the length of the whole line.
bool ReadCappedLine(ArticleReader* r, size_t cap, std::string_view* text,
                    int64_t* length, int* err) {
  const size_t max = r->input.buffer.size();
  std::string_view piece;
  bool end = false;
  if (!ReadPiece(&r->input, max, &piece, &end, err)) return false;
  *length = int64_t(piece.size());
  if (end) {
    *text = piece.substr(0, cap);
    return true;
  }
  r->scratch.assign(piece.data(), std::min(piece.size(), cap));
  while (!end) {
    if (!ReadPiece(&r->input, max, &piece, &end, err)) return false;
    *length += int64_t(piece.size());
    size_t room = cap - r->scratch.size();
    r->scratch.append(piece.data(), std::min(piece.size(), room));
  }
  *text = r->scratch;
  return true;
}

std::string ReaderError(int err, std::string_view text, std::string_view name) {
  std::string message = ErrMessage(err, text);
  message.append(name);
  return message;
}

// True when `more` bytes of header text still fit into the store; when
// they do not, the article is oversized and nothing more of its header is
// kept.
bool HeaderRoom(ArticleReader* r, size_t more) {
  if (!r->oversized && more <= kMaxHeaderBytes - r->header_bytes) return true;
  r->oversized = true;
  return false;
}

// Starts a new header line: the previous one stays stored as it is.
void StartHeader(ArticleReader* r, std::string_view line) {
  HeaderStore& h = r->headers;
  if (h.count >= kMaxHeaderLines) r->oversized = true;
  if (!HeaderRoom(r, line.size())) return;
  ++h.count;
  if (h.count > h.capacity) {
    if (r->log != nullptr) {
      ReportError(r->log, "Excessive header lines-check config (HEADERLINES)");
      ReportError(r->log, "Attempting to increase header storage area");
    }
    h.capacity += kHeaderLinesGrowth;
  }
  if (int(h.lines.size()) < h.count) h.lines.resize(size_t(h.count));
  h.lines[size_t(h.count - 1)].assign(line.data(), line.size());
  r->header_bytes += line.size();
  r->have_header = true;
}

// Appends a continuation line to the header line being assembled, one
// space in place of its leading blanks and control bytes; lost when no
// header line has been started.  A line of nothing but those adds nothing.
void ContinueHeader(ArticleReader* r, std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < 33) ++i;
  if (!r->have_header || i == line.size()) return;
  line.remove_prefix(i);
  if (!HeaderRoom(r, line.size() + 1)) return;
  std::string& header = r->headers.lines[size_t(r->headers.count - 1)];
  header.push_back(' ');
  header.append(line.data(), line.size());
  r->header_bytes += line.size() + 1;
}

// The format error of an article dropped because its count ran out before
// its empty line.
void ReportDropped(ArticleReader* r) {
  ++r->format_errors;
  host::ConsoleLine("");
  if (r->log == nullptr) return;
  ReportError(r->log, "ERROR in format of file: " + r->file_name);
}

// The carriage returns the line reader removed since it had removed
// `before`, as far as the count covers them: a CR LF line end costs two
// bytes of the count unless KILLCR says the counts leave the CRs out.
int64_t CountedCrs(const ArticleReader& r, int64_t before) {
  return r.kill_cr ? 0 : r.input.dropped_crs - before;
}

}  // namespace

std::string OversizedHeaderMessage(std::string_view file_name) {
  return "Oversized article header in " + std::string(file_name) +
         " - passed over";
}

bool IsBatchLine(std::string_view line) {
  return StartsWithIgnoreCase(line, kBatchLinePrefix);
}

int32_t ParseBatchLength(std::string_view line) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  size_t i = std::min(line.size(), kBatchLinePrefix.size());
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  int64_t value = 0;
  while (i < line.size() && IsAsciiDigit(line[i])) {
    if (value <= kMax + 1) value = value * 10 + (line[i] - '0');
    ++i;
  }
  if (i + 1 < line.size() && line[i] == '.' && IsAsciiDigit(line[i + 1]) &&
      line[i + 1] >= '5') {
    ++value;
  }
  if (negative) value = -value;
  return int32_t(std::clamp(value, kMin, kMax));
}

void ResetHeaderStore(HeaderStore* store, int capacity) {
  store->lines.clear();
  store->lines.shrink_to_fit();
  store->count = 0;
  store->capacity = capacity;
}

bool OpenArticleReader(ArticleReader* r, std::string_view path,
                       std::string_view file_name, int buffer_size,
                       std::string* err) {
  ResetArticle(r);
  r->file_name.assign(file_name.data(), file_name.size());
  r->format_errors = 0;
  // A CR LF line end is a line end: its CR is never part of a line.
  r->input.kill_cr = true;
  int e = 0;
  if (!OpenLineReader(&r->input, path, buffer_size, &e)) {
    // A failure after the open itself is a failed read of the first block.
    const char* text = host::IsOpen(r->input.file) || r->input.length > 0
                           ? "Error reading input file "
                           : "Can't open input file ";
    *err = ReaderError(e, text, file_name);
    return false;
  }
  return true;
}

namespace {

// How a phase of the reader ended.
enum class PhaseEnd {
  kEvent,           // *event holds the next event
  kFailed,          // *err holds the message
  kArticleDropped,  // the article ended inside its header: search again
  kFileEnded,       // the file ended inside the article
};

// Outside an article: the next batch line starts one, or the batch ends.
bool SearchPhase(ArticleReader* r, BatchEvent* event, std::string* err) {
  LineReader& in = r->input;
  int e = 0;
  std::string_view line;
  while (in.status == 1) {
    int64_t length = 0;
    if (!ReadCappedLine(r, kMaxBatchLineBytes, &line, &length, &e)) {
      *err = ReaderError(e, "Error reading input file ", r->file_name);
      return false;
    }
    if (!r->mail_pattern.empty() && line.starts_with(r->mail_pattern)) {
      ResetArticle(r);
      r->in_article = true;
      r->mail = true;
      r->remaining = kMailLength;
      event->kind = BatchEventKind::kStartOfArticle;
      event->length = 0;
      event->mail = true;
      return true;
    }
    if (IsBatchLine(line)) {
      ResetArticle(r);
      r->in_article = true;
      r->remaining = ParseBatchLength(line);
      event->kind = BatchEventKind::kStartOfArticle;
      event->length = int32_t(r->remaining);
      return true;
    }
  }
  CloseLineReader(&in);
  event->kind = BatchEventKind::kEndOfBatch;
  return true;
}

// The end of a body line that went past the count: cut to exactly the bytes
// still announced, and reported as a format error.
void CutLastLine(ArticleReader* r, std::string_view line, size_t take,
                 BatchEvent* event) {
  r->cut.assign(line.data(), take);
  r->cut.push_back('\n');
  event->line_lf = r->cut;
  event->line = std::string_view(r->cut.data(), take);
  ++r->format_errors;
  host::ConsoleLine("");
  if (r->log != nullptr) {
    ReportError(r->log, "ERROR in format of file: " + r->file_name);
  }
}

// Inside the body: whole lines the count still covers at once, any other
// line piece by piece as it is read.
PhaseEnd BodyPhase(ArticleReader* r, BatchEvent* event, std::string* err) {
  LineReader& in = r->input;
  int e = 0;
  std::string_view line;
  const int64_t crs = in.dropped_crs;
  if (r->body_runs && !r->mid_line && TakeLines(&in, r->remaining, &line)) {
    // Whole lines that the count still covers: no cut can fall among them.
    int64_t span = int64_t(line.size());
    r->remaining -= span + CountedCrs(*r, crs);
    r->owed -= span;
    event->kind = BatchEventKind::kBodyLine;
    event->remaining = r->remaining;
    event->line_lf = line;
    event->line = line.substr(0, line.size() - 1);
    if (r->remaining <= 0) r->in_article = false;
    return PhaseEnd::kEvent;
  }
  while (in.status == 1) {
    if (!r->mid_line) {
      r->mid_line = true;
      r->line_budget = r->remaining - 1;  // bytes of it the count covers
      r->line_out = 0;
    }
    bool end = false;
    if (!ReadPiece(&in, in.buffer.size(), &line, &end, &e)) {
      *err = ReaderError(e, "Error reading input file ", r->file_name);
      return PhaseEnd::kFailed;
    }
    r->remaining -= int64_t(line.size());
    size_t take = size_t(
        std::min<int64_t>(int64_t(line.size()), r->line_budget - r->line_out));
    r->line_out += int64_t(take);
    event->kind = BatchEventKind::kBodyLine;
    if (!end) {
      if (take == 0) continue;  // the part of the line past the count
      event->partial = true;
      event->remaining = r->remaining;
      event->line = line.substr(0, take);
      event->line_lf = event->line;
      r->owed -= int64_t(take);
      return PhaseEnd::kEvent;
    }
    r->mid_line = false;
    r->remaining -= 1 + CountedCrs(*r, crs);
    event->remaining = r->remaining;
    if (r->remaining < 0) {
      CutLastLine(r, line, take, event);
    } else {
      event->line = line;
      event->line_lf = std::string_view(line.data(), line.size() + 1);
    }
    r->owed -= int64_t(event->line_lf.size());
    if (r->remaining <= 0) r->in_article = false;
    return PhaseEnd::kEvent;
  }
  return PhaseEnd::kFileEnded;
}

// The empty line that ends the header: the body begins.
bool EndHeaders(ArticleReader* r, BatchEvent* event, std::string* err) {
  r->in_body = true;
  // What the file can still deliver: every byte left, plus a line feed for a
  // last line that has none.
  int64_t left = BytesLeft(r->input);
  int64_t deliverable = left > 0 ? left + 1 : 0;
  int64_t given = std::min(r->remaining, deliverable);
  if (r->exact_lengths && !r->kill_cr && given > 0) {
    // The body's CR LF line ends leave as line feeds alone.
    int64_t pairs = 0;
    int e = 0;
    if (!CountCrLfAhead(&r->input, std::min(r->remaining, left), &pairs, &e)) {
      *err = ReaderError(e, "Error reading input file ", r->file_name);
      return false;
    }
    given -= pairs;
  }
  r->owed = std::max<int64_t>(given, 0);
  event->kind = BatchEventKind::kEndOfHeaders;
  event->remaining = given;
  event->oversized = r->oversized;
  if (r->remaining <= 0) r->in_article = false;
  return true;
}

// Inside the header: lines are stored (continuation lines joined to the
// line they continue) up to the empty line that ends it.
PhaseEnd HeaderPhase(ArticleReader* r, BatchEvent* event, std::string* err) {
  LineReader& in = r->input;
  int e = 0;
  std::string_view line;
  while (in.status == 1) {
    int64_t length = 0;
    const int64_t crs = in.dropped_crs;
    if (!ReadCappedLine(r, kMaxHeaderBytes + 1, &line, &length, &e)) {
      *err = ReaderError(e, "Error reading input file ", r->file_name);
      return PhaseEnd::kFailed;
    }
    r->remaining -= length + 1 + CountedCrs(*r, crs);
    // A line longer than the store can hold is not kept (ReadCappedLine
    // has cut it).
    if (length > int64_t(kMaxHeaderBytes)) r->oversized = true;
    if (line.empty() && r->remaining < 0) {
      // The count ran out before the empty line was whole (a count of 0 or
      // less): nothing of the article can be passed on.
      ReportDropped(r);
      r->in_article = false;
      return PhaseEnd::kArticleDropped;
    }
    if (line.empty()) {
      return EndHeaders(r, event, err) ? PhaseEnd::kEvent : PhaseEnd::kFailed;
    }
    if (r->oversized) {
      // Read and counted, not kept.
    } else if (static_cast<unsigned char>(line[0]) < 33) {
      ContinueHeader(r, line);
    } else {
      StartHeader(r, line);
    }
    if (r->remaining <= 0) {  // dropped: no empty line
      ReportDropped(r);
      r->in_article = false;
      return PhaseEnd::kArticleDropped;
    }
  }
  return PhaseEnd::kFileEnded;
}

// The file ended inside an article: the batch ends, owing what the body's
// count still announced.
void EndInsideArticle(ArticleReader* r, BatchEvent* event) {
  event->kind = BatchEventKind::kEndOfBatch;
  event->cut_short = true;
  event->owed = r->in_body ? std::max<int64_t>(r->owed, 0) : 0;
  ResetArticle(r);
  CloseLineReader(&r->input);
}

}  // namespace

bool NextEvent(ArticleReader* r, BatchEvent* event, std::string* err) {
  event->line = {};
  event->line_lf = {};
  event->partial = false;
  event->owed = 0;
  event->mail = false;
  event->cut_short = false;
  event->oversized = false;
  while (r->in_article) {
    PhaseEnd end =
        r->in_body ? BodyPhase(r, event, err) : HeaderPhase(r, event, err);
    switch (end) {
      case PhaseEnd::kEvent:
        return true;
      case PhaseEnd::kFailed:
        return false;
      case PhaseEnd::kArticleDropped:
        break;
      case PhaseEnd::kFileEnded:
        if (r->mail && !r->in_body) {
          // Mail whose headers run to the end of the file: a message with
          // an empty body.
          return EndHeaders(r, event, err);
        }
        EndInsideArticle(r, event);
        return true;
    }
  }
  return SearchPhase(r, event, err);
}

void CloseArticleReader(ArticleReader* r) {
  CloseLineReader(&r->input);
  ResetArticle(r);
}

int64_t NewArticleLength(const std::string* lines, int count,
                         int64_t remaining) {
  int64_t length = 1 + remaining;
  for (int i = 0; i < count; ++i) length += int64_t(lines[i].size()) + 1;
  return length;
}

void BuildArticleHead(int64_t length, const std::string* lines, int count,
                      std::string* out) {
  out->assign(kBatchLinePrefix.data(), kBatchLinePrefix.size());
  char digits[24];
  auto res = std::to_chars(digits, digits + sizeof(digits), length);
  out->append(digits, res.ptr);
  out->push_back('\n');
  for (int i = 0; i < count; ++i) {
    out->append(lines[i]);
    out->push_back('\n');
  }
  out->push_back('\n');
}

bool WriteArticleHead(host::File* f, std::string_view head, int* err) {
  return host::Write(f, head.data(), head.size(), err);
}

bool WriteBodyLine(host::File* f, std::string_view line_lf, int* err) {
  return host::Write(f, line_lf.data(), line_lf.size(), err);
}

bool PadArticle(host::File* f, int64_t owed, int* err) {
  *err = 0;
  static constexpr size_t kChunk = 4096;
  char feeds[kChunk];
  std::memset(feeds, '\n', kChunk);
  while (owed > 0) {
    size_t n = size_t(std::min<int64_t>(owed, int64_t(kChunk)));
    if (!host::Write(f, feeds, n, err)) return false;
    owed -= int64_t(n);
  }
  return true;
}

}  // namespace gw
