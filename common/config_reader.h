// ConfigReader: the line grammar of the configuration files.
//
// One setting per line: a keyword, a single space and a value.  A line of
// length 0 and a line whose first byte is ";" are skipped.  The keyword is
// the text before the first space (code 32), upper-cased and matched as a
// whole word, so a tab after a keyword makes it part of the keyword and a
// line that starts with a space has an empty keyword.  Blocks open with a
// BEGIN_ keyword line and close at the first line that, trimmed of spaces
// and tabs and lower-cased, reads "end" (or at the end of the file); inside a
// block every line goes to the block reader.
//
// Lines may end with CR LF or with LF alone (one CR before the LF is
// removed); a last line without a line end counts as a line.
#ifndef COMMON_CONFIG_READER_H_
#define COMMON_CONFIG_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host.h"

namespace gw {

struct ConfigReader {
  host::File file;
  std::string name;  // as the program names it in messages
  std::string buffer;
  size_t next = 0;      // first unread byte of buffer
  int64_t offset = 0;   // file offset of buffer[0]
  bool at_end = false;  // the file holds nothing beyond buffer
};

// Opens the file for reading.  On failure fills *err with the error number.
bool OpenConfig(std::string_view path, ConfigReader* r, int* err);
// The next line without its line end.  Returns false at the end of the file
// (*err 0) or on a read error (*err the error number).
bool NextConfigLine(ConfigReader* r, std::string* line, int* err);
// The file offset of the next line, and a return to such an offset (for
// block readers that read their block twice).
int64_t ConfigTell(const ConfigReader& r);
bool ConfigSeek(ConfigReader* r, int64_t offset, int* err);
void CloseConfig(ConfigReader* r);

// Splits a line outside a block.  Returns false for a line to skip (empty,
// or ";" in the first column); otherwise fills the upper-cased keyword and
// the value text (the rest of the line from the separating space on, or "").
bool SplitConfigLine(std::string_view line, std::string* keyword,
                     std::string* value_text);
// A text value: the value text without leading and trailing spaces.
std::string ConfigText(std::string_view value_text);
// A number value: ParseInt16Wrapped of the value text.
int16_t ConfigNumber(std::string_view value_text);
// True when the line, trimmed of spaces and tabs and lower-cased, is "end".
bool IsBlockEnd(std::string_view line);

}  // namespace gw

#endif  // COMMON_CONFIG_READER_H_
