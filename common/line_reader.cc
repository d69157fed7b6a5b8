#include "common/line_reader.h"

#include <algorithm>
#include <cstring>

namespace gw {

namespace {

void ReportMisuse() {
  host::ConsoleLine("");
  host::ConsoleLine("Internal Error in subprogram LINPUT!");
}

void CloseFile(LineReader* r) {
  int ignored;
  host::Close(&r->file, &ignored);
  r->status = 0;
}

// Reads the next block: min(block capacity, bytes still unread) bytes.  A
// file that ends before its noted length is an input-past-end error.
bool FillBlock(LineReader* r, int* err) {
  size_t want = size_t(
      std::min<int64_t>(int64_t(r->buffer.size()), r->length - r->position));
  size_t have = 0;
  while (have < want) {
    size_t got = 0;
    if (!host::Read(&r->file, r->buffer.data() + have, want - have, &got,
                    err)) {
      CloseFile(r);
      return false;
    }
    if (got == 0) {
      *err = host::kErrPastEnd;
      CloseFile(r);
      return false;
    }
    have += got;
  }
  r->used = have;
  r->next = 0;
  r->position += int64_t(have);
  return true;
}

// Hands out r->line (an assembled line): removes one final carriage return
// when asked, and keeps a line feed after the bytes given out.
std::string_view AssembledLine(LineReader* r) {
  std::string& s = r->line;
  size_t n = s.size();
  if (r->kill_cr && n > 0 && s[n - 1] == '\r') {
    s[n - 1] = '\n';
    ++r->dropped_crs;
    return std::string_view(s.data(), n - 1);
  }
  s.push_back('\n');
  return std::string_view(s.data(), n);
}

// Closes the file once its last byte has been handed out.
void CloseWhenExhausted(LineReader* r) {
  if (r->next >= r->used && r->position >= r->length) CloseFile(r);
}

constexpr char kLineEnd[] = "\r\n";

// Bytes read per step by CountCrLfAhead beyond the current block.
constexpr size_t kAheadBlockSize = 64 * 1024;

// Removes the carriage return before each line feed of text[0 .. n),
// closing the text up in place; returns its new length.
size_t DropCrBeforeLf(char* text, size_t n, int64_t* dropped) {
  char* out = text;
  const char* in = text;
  const char* end = text + n;
  while (in < end) {
    const char* cr = static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = cr == nullptr ? end : cr;
    const bool pair = cr != nullptr && cr + 1 < end && cr[1] == '\n';
    if (!pair && cr != nullptr) ++stop;  // a lone CR is an ordinary byte
    if (out != in) std::memmove(out, in, size_t(stop - in));
    out += stop - in;
    in = stop;
    if (pair) {
      ++in;
      ++*dropped;
    }
  }
  return size_t(out - text);
}

// Adds the CR LF pairs of bytes[0 .. n) to *pairs; *after_cr carries a CR
// that ended the bytes before.
void CountPairs(const char* bytes, size_t n, bool* after_cr, int64_t* pairs) {
  if (n == 0) return;
  if (*after_cr && bytes[0] == '\n') ++*pairs;
  const char* p = bytes;
  const char* end = bytes + n;
  while (p + 1 < end) {
    const char* cr =
        static_cast<const char*>(std::memchr(p, '\r', size_t(end - p - 1)));
    if (cr == nullptr) break;
    if (cr[1] == '\n') ++*pairs;
    p = cr + 1;
  }
  *after_cr = bytes[n - 1] == '\r';
}

}  // namespace

bool OpenLineReader(LineReader* r, std::string_view path, int buffer_size,
                    int* err) {
  *err = 0;
  if (host::IsOpen(r->file)) CloseFile(r);
  r->status = 0;
  r->buffer_size = buffer_size;
  r->position = 0;
  r->length = 0;
  r->used = 0;
  r->next = 0;
  r->carry.clear();
  r->line.clear();
  r->pending_cr = false;
  r->dropped_crs = 0;
  if (buffer_size < 2) {
    *err = host::kErrIllegalFunction;
    return false;
  }
  size_t block = std::max(size_t(buffer_size), r->min_block);
  if (r->buffer.size() != block) {
    r->buffer.assign(block, 0);
    r->buffer.shrink_to_fit();
  }
  if (!host::Open(path, host::OpenMode::kRead, &r->file, err)) return false;
  int64_t length = host::FileLength(&r->file);
  if (length < 0) {
    *err = host::kErrDeviceIo;
    CloseFile(r);
    return false;
  }
  r->length = length;
  if (length == 0) {
    CloseFile(r);
    return true;
  }
  if (!FillBlock(r, err)) return false;
  r->status = 1;
  return true;
}

bool ReadLine(LineReader* r, std::string_view* line, int* err) {
  *err = 0;
  if (r->status <= 0) {
    ReportMisuse();
    return true;
  }
  if (r->pending_cr) {
    r->carry.push_back('\r');
    r->pending_cr = false;
  }
  while (true) {
    char* start = r->buffer.data() + r->next;
    size_t avail = r->used - r->next;
    char* lf = avail > 0 ? static_cast<char*>(std::memchr(start, '\n', avail))
                         : nullptr;
    if (lf != nullptr) {
      size_t n = size_t(lf - start);
      r->next += n + 1;
      if (r->carry.empty() && r->next < r->used) {
        // The common case: the whole line lies inside the block and its line
        // feed follows it there.
        if (r->kill_cr && n > 0 && start[n - 1] == '\r') {
          start[n - 1] = '\n';
          --n;
          ++r->dropped_crs;
        }
        *line = std::string_view(start, n);
        return true;
      }
      // The line started in an earlier block, or its line feed is the last
      // byte of this one: assemble it before the next block is read.
      r->line.swap(r->carry);
      r->carry.clear();
      r->line.append(start, n);
      if (r->next >= r->used) {
        if (r->position >= r->length) {
          CloseFile(r);
        } else if (!FillBlock(r, err)) {
          return false;
        }
      }
      *line = AssembledLine(r);
      return true;
    }
    // No line feed in the rest of the block: carry it over.
    r->carry.append(start, avail);
    r->next = r->used;
    if (r->position >= r->length) {
      // The file's last line has no line feed.
      r->line.swap(r->carry);
      r->carry.clear();
      CloseFile(r);
      *line = AssembledLine(r);
      return true;
    }
    if (!FillBlock(r, err)) return false;
  }
}

bool ReadPiece(LineReader* r, size_t max, std::string_view* piece,
               bool* line_end, int* err) {
  *err = 0;
  if (r->status <= 0) {
    ReportMisuse();
    return true;
  }
  max = std::max<size_t>(max, 2);
  while (true) {
    if (r->next >= r->used) {
      if (r->position >= r->length) {
        // The file's last line has no line feed; a carriage return held back
        // is the one at its end, which kill_cr removes.
        if (r->pending_cr) ++r->dropped_crs;
        r->pending_cr = false;
        CloseFile(r);
        *piece = std::string_view(kLineEnd + 1, 0);
        *line_end = true;
        return true;
      }
      if (!FillBlock(r, err)) return false;
    }
    char* start = r->buffer.data() + r->next;
    size_t avail = r->used - r->next;
    if (r->pending_cr) {
      r->pending_cr = false;
      if (start[0] == '\n') {
        ++r->next;
        ++r->dropped_crs;
        CloseWhenExhausted(r);
        *piece = std::string_view(kLineEnd + 1, 0);
        *line_end = true;
      } else {
        *piece = std::string_view(kLineEnd, 1);
        *line_end = false;
      }
      return true;
    }
    size_t window = std::min(avail, max);
    char* lf = static_cast<char*>(std::memchr(start, '\n', window));
    if (lf != nullptr) {
      size_t n = size_t(lf - start);
      r->next += n + 1;
      if (r->kill_cr && n > 0 && start[n - 1] == '\r') {
        start[n - 1] = '\n';
        --n;
        ++r->dropped_crs;
      }
      CloseWhenExhausted(r);
      *piece = std::string_view(start, n);
      *line_end = true;
      return true;
    }
    size_t n = window;
    if (r->kill_cr && start[n - 1] == '\r') {
      // Perhaps the carriage return before the line feed: keep it back
      // until the next byte is known.
      if (n == 1) {
        // The block's last byte (max is at least 2).
        r->pending_cr = true;
        r->next += 1;
        continue;
      }
      --n;
    }
    r->next += n;
    *piece = std::string_view(start, n);
    *line_end = false;
    return true;
  }
}

bool LineInput(LineReader* r, std::string* line, int* status, int* err) {
  *err = 0;
  if (*status > 1) {
    bool ok = OpenLineReader(r, *line, *status, err);
    *status = r->status;
    return ok;
  }
  if (*status <= 0 || r->status <= 0) {
    ReportMisuse();
    return true;
  }
  std::string_view view;
  bool ok = ReadLine(r, &view, err);
  if (ok) line->assign(view.data(), view.size());
  *status = r->status;
  return ok;
}

bool TakeLines(LineReader* r, int64_t max_bytes, std::string_view* lines) {
  if (r->status != 1 || !r->carry.empty() || r->pending_cr || max_bytes <= 0) {
    return false;
  }
  size_t avail = r->used - r->next;
  if (avail < 2) return false;
  // The block's last byte stays for ReadLine, which looks ahead at a block
  // boundary.
  size_t window = size_t(std::min<int64_t>(int64_t(avail - 1), max_bytes));
  char* base = r->buffer.data() + r->next;
  const void* lf = memrchr(base, '\n', window);
  if (lf == nullptr) return false;
  size_t span = size_t(static_cast<const char*>(lf) - base) + 1;
  r->next += span;
  if (r->kill_cr) span = DropCrBeforeLf(base, span, &r->dropped_crs);
  *lines = std::string_view(base, span);
  return true;
}

bool CountCrLfAhead(LineReader* r, int64_t span, int64_t* pairs, int* err) {
  *err = 0;
  *pairs = 0;
  if (r->status != 1 || span <= 0) return true;
  bool after_cr = false;
  const size_t in_block =
      size_t(std::min<int64_t>(span, int64_t(r->used - r->next)));
  CountPairs(r->buffer.data() + r->next, in_block, &after_cr, pairs);
  span -= int64_t(in_block);
  if (span <= 0 || r->position >= r->length) return true;
  if (r->ahead.empty()) r->ahead.resize(kAheadBlockSize);
  int64_t at = r->position;
  bool ok = true;
  while (ok && span > 0 && at < r->length) {
    size_t want = size_t(std::min<int64_t>(span, int64_t(r->ahead.size())));
    size_t got = 0;
    ok = host::Read(&r->file, r->ahead.data(), want, &got, err);
    if (!ok || got == 0) break;
    CountPairs(r->ahead.data(), got, &after_cr, pairs);
    span -= int64_t(got);
    at += int64_t(got);
  }
  int seek_err = 0;
  if (!host::Seek(&r->file, r->position, &seek_err) && ok) {
    *err = seek_err;
    ok = false;
  }
  return ok;
}

int64_t BytesLeft(const LineReader& r) {
  if (r.status <= 0) return 0;
  return (r.length - r.position) + int64_t(r.used - r.next) +
         int64_t(r.carry.size()) + (r.pending_cr ? 1 : 0);
}

void CloseLineReader(LineReader* r) {
  if (host::IsOpen(r->file)) CloseFile(r);
  r->status = 0;
}

}  // namespace gw
