/*
 * Reads a signature file with a buffered line reader. OpenSignature takes a first "From:" line as
 * the address, counts the remaining lines and bytes without trailing empty lines, and seeks to the
 * signature start. AppendSignatureLines rereads that many lines from there and seeks back, so each
 * output can call it in turn.
 */
#include "exporter/signature.h"

#include "common/text.h"

namespace ferrit {
namespace {

constexpr size_t kBlock = 16 * 1024;

// Lines of an open file from its current position: ended by LF, one CR
// before the LF removed; a last line without LF counts.
struct LineSource {
  LineSource(host::File* f, int64_t at) : file(f), offset(at) {}
  host::File* file;
  // Because each line is counted with its LF and CR, this offset, taken after the From line, is
  // the signature start.
  int64_t offset;  // file offset of buffer[next]
  std::string buffer;
  size_t next = 0;
  bool at_end = false;
};

// *got false at the end of the file.
bool NextLine(LineSource* s, std::string* line, bool* got, int* err) {
  *got = false;
  size_t lf;
  // Reads on until a LF or the end of the file. Consumed bytes are dropped first, so the buffer
  // grows only by an unfinished line.
  while ((lf = s->buffer.find('\n', s->next)) == std::string::npos &&
         !s->at_end) {
    s->buffer.erase(0, s->next);
    s->next = 0;
    size_t have = s->buffer.size();
    s->buffer.resize(have + kBlock);
    size_t n = 0;
    if (!host::Read(s->file, s->buffer.data() + have, kBlock, &n, err)) {
      return false;
    }
    s->buffer.resize(have + n);
    s->at_end = n == 0;
  }
  if (s->next >= s->buffer.size()) return true;
  size_t end = lf == std::string::npos ? s->buffer.size() : lf;
  size_t taken = (lf == std::string::npos ? end : lf + 1) - s->next;
  // A CR is cut only before a LF; the end > next test keeps an empty line from looking before its
  // own start.
  if (lf != std::string::npos && end > s->next && s->buffer[end - 1] == '\r') {
    --end;
  }
  line->assign(s->buffer, s->next, end - s->next);
  // Example: "From: a\r\n--" gives "From: a", with taken 9 and offset 9, where "--" starts.
  s->next += taken;
  s->offset += static_cast<int64_t>(taken);
  *got = true;
  return true;
}

}  // namespace

bool OpenSignature(std::string_view directory, std::string_view file_name,
                   Signature* sig, SignatureFound* found, int* err) {
  sig->start = 0;
  sig->line_count = 0;
  sig->byte_count = 0;
  *found = SignatureFound{};
  *err = 0;
  int open_err = 0;
  // If neither name opens, or the file is empty, there is no signature: the result is true, with
  // found->opened false and *err 0.
  if (!host::Open(std::string(directory) + std::string(file_name),
                  host::OpenMode::kRead, &sig->file, &open_err) &&
      !host::Open(file_name, host::OpenMode::kRead, &sig->file, &open_err)) {
    return true;
  }
  if (host::FileLength(&sig->file) <= 0) {
    host::Close(&sig->file, &open_err);
    return true;
  }
  found->opened = true;
  LineSource src(&sig->file, 0);
  std::string line;
  bool got = false;
  if (!NextLine(&src, &line, &got, err)) return false;
  if (got && gw::StartsWithIgnoreCase(line, "from:")) {
    found->has_from = true;
    found->from_address = gw::TrimBlanks(std::string_view(line).substr(5));
    sig->start = src.offset;
  }
  // The first read buffered bytes past that line, so the file is sought back and a fresh reader is
  // begun.
  if (!host::Seek(&sig->file, sig->start, err)) return false;
  src = LineSource(&sig->file, sig->start);
  int lines = 0, trailing_empty = 0;
  int64_t bytes = 0;
  while (true) {
    if (!NextLine(&src, &line, &got, err)) return false;
    if (!got) break;
    size_t length = gw::TrimBlanksRight(line).size();
    ++lines;
    bytes += static_cast<int64_t>(length);
    trailing_empty = length == 0 ? trailing_empty + 1 : 0;
  }
  // Example: "--", "Jo", "", "" give 4 lines with 2 trailing empty ones, so line_count is 2 and
  // byte_count is 4 + 2 = 6.
  sig->line_count = lines - trailing_empty;
  sig->byte_count = bytes + sig->line_count;
  return host::Seek(&sig->file, sig->start, err);
}

bool AppendSignatureLines(Signature* sig, std::string_view line_end,
                          std::string* out, int* err) {
  *err = 0;
  if (sig->byte_count == 0) return true;
  if (!host::Seek(&sig->file, sig->start, err)) return false;
  LineSource src(&sig->file, sig->start);
  std::string line;
  for (int i = 0; i < sig->line_count; ++i) {
    bool got = false;
    if (!NextLine(&src, &line, &got, err)) return false;
    // Finding fewer lines than were counted gives kErrPastEnd.
    if (!got) {
      *err = host::kErrPastEnd;
      return false;
    }
    out->append(gw::TrimBlanksRight(line));
    out->append(line_end);
  }
  return host::Seek(&sig->file, sig->start, err);
}

}  // namespace ferrit
