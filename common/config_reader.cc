/*
 * Reads configuration files line by line through a buffer refilled in 4096-byte chunks. It keeps
 * the file offset of the buffer's first byte, so the position of the next line can be told and
 * returned to when a block is read twice. It also splits keyword lines and parses text values,
 * numbers and block ends.
 */
#include "common/config_reader.h"

#include "common/text.h"

namespace gw {

namespace {

constexpr size_t kChunk = 4096;

}  // namespace

bool OpenConfig(std::string_view path, ConfigReader* r, int* err) {
  r->name = std::string(path);
  r->buffer.clear();
  r->next = 0;
  r->offset = 0;
  r->at_end = false;
  return host::Open(path, host::OpenMode::kRead, &r->file, err);
}

bool NextConfigLine(ConfigReader* r, std::string* line, int* err) {
  *err = 0;
  // Bytes before `scanned` are known to hold no line feed, so a very long
  // line is searched once, not once per chunk read.
  size_t scanned = r->next;
  while (true) {
    size_t lf = r->buffer.find('\n', scanned);
    // A last line without a LF is handed out only once the end of the file is known; at_end with
    // nothing after `next` means no more lines.
    if (lf != std::string::npos || (r->at_end && r->next < r->buffer.size())) {
      size_t end = lf == std::string::npos ? r->buffer.size() : lf;
      size_t len = end - r->next;
      // Only one CR right before the LF is dropped; a CR elsewhere stays in the line.
      if (len > 0 && r->buffer[end - 1] == '\r') --len;
      line->assign(r->buffer, r->next, len);
      r->next = lf == std::string::npos ? r->buffer.size() : lf + 1;
      return true;
    }
    if (r->at_end) return false;
    // Consumed bytes are dropped before a refill, and offset moves forward by their count so that
    // offset + next stays the file position.
    r->offset += int64_t(r->next);
    r->buffer.erase(0, r->next);
    r->next = 0;
    scanned = r->buffer.size();
    char chunk[kChunk];
    size_t got;
    if (!host::Read(&r->file, chunk, sizeof chunk, &got, err)) return false;
    // A zero-byte read marks the end; the next loop turn hands out any unterminated tail.
    if (got == 0) {
      r->at_end = true;
    } else {
      r->buffer.append(chunk, got);
    }
  }
}

int64_t ConfigTell(const ConfigReader& r) { return r.offset + int64_t(r.next); }

bool ConfigSeek(ConfigReader* r, int64_t offset, int* err) {
  if (!host::Seek(&r->file, offset, err)) return false;
  // After a seek the buffer is empty and offset is the target, so the next line starts exactly
  // there.
  r->buffer.clear();
  r->next = 0;
  r->offset = offset;
  r->at_end = false;
  return true;
}

void CloseConfig(ConfigReader* r) {
  int err;
  host::Close(&r->file, &err);
}

bool SplitConfigLine(std::string_view line, std::string* keyword,
                     std::string* value_text) {
  if (line.empty() || line[0] == ';') return false;
  // Only a space separates, and the value text keeps that space; a line that starts with a space
  // has an empty keyword.
  size_t sp = line.find(' ');
  *keyword = UpperCase(line.substr(0, sp));
  *value_text = sp == std::string_view::npos ? std::string()
                                             : std::string(line.substr(sp));
  return true;
}

std::string ConfigText(std::string_view value_text) { return Trim(value_text); }

int16_t ConfigNumber(std::string_view value_text) {
  return ParseInt16Wrapped(value_text);
}

bool IsBlockEnd(std::string_view line) {
  return LowerCase(TrimBlanks(line)) == "end";
}

}  // namespace gw
