// Reading a configuration file by its keywords.
//
// The programs with a configuration file read it the same way: line by line
// (common/config_reader.h), each line's keyword looked up in the program's
// table of keywords, each known keyword handed to its handler with the
// line's value text.  A keyword is of one of three kinds:
//
//   value  takes a value; standing alone on its line it is warned about
//          ("Missing value in <config name>: <line>") and has no effect;
//   flag   takes none (a value after it is ignored);
//   block  opens a BEGIN_ block, which its handler reads to its end line.
//
// An unknown keyword is warned about and its line skipped.  The programs
// word that warning in one of two ways: "Unrecognized statement in <config
// name>: <line>", or "Bad config file line: <line>".  Every warning is a
// ConfigWarning (common/config_warning.h): reading goes on.
//
// A line that cannot be read, or a table that cannot be made, ends the run:
// the reader hands back the fatal message ("(Err = n) Error reading config
// file <name>", "(Err = n) Too many newsgroups in config file <name>?") with
// the program's exit code.
//
// Tables read from a block take two passes over it (common/config_block.h):
// a counting pass that tells entry lines from the others and warns about
// the latter, then, once the table has room for every entry, a storing pass.
#ifndef COMMON_CONFIG_KEYWORDS_H_
#define COMMON_CONFIG_KEYWORDS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/config_reader.h"
#include "common/failure.h"
#include "common/gateway_log.h"

namespace gw {

enum class ConfigValueKind { kValue, kFlag, kBlock };

enum class UnknownKeywordWarning {
  kUnrecognized,  // "Unrecognized statement in <config name>: <line>"
  kBadLine,       // "Bad config file line: <line>"
};

// One keyword of a program's table and the handler of its lines.  A handler
// returns false when the run must end (it has filled the failure then).
template <typename Context>
struct ConfigKeyword {
  std::string_view name;
  ConfigValueKind kind;
  bool (*handler)(Context* c, std::string_view value_text);
};

// The reading of one configuration file's keyword lines.
struct KeywordReading {
  ConfigReader* reader = nullptr;
  GatewayLog* log = nullptr;
  std::string config_name;
  UnknownKeywordWarning unknown = UnknownKeywordWarning::kUnrecognized;
  std::string line;  // the keyword line being handled
  std::string keyword;
  std::string value_text;
};

// Reads on to the next line whose keyword is to be handled: skipped lines,
// unknown keywords and value keywords without a value are passed over (with
// their warnings).  `kind_of` gives the kind of a keyword, nullptr for an
// unknown one.  Returns false at the end of the file (*err 0) or on a read
// error (*err the error number).
bool NextKeywordLine(
    KeywordReading* r,
    const std::function<const ConfigValueKind*(std::string_view)>& kind_of,
    int* err);

// Reads the keyword lines to the end of the file, handing each to its
// handler.  Returns false when a handler does (*err 0) or a line cannot be
// read (*err the error number).
template <typename Context, size_t N>
bool ReadKeywordLines(KeywordReading* r,
                      const ConfigKeyword<Context> (&table)[N], Context* c,
                      int* err) {
  const ConfigKeyword<Context>* found = nullptr;
  const auto kind_of = [&](std::string_view name) -> const ConfigValueKind* {
    found = nullptr;
    for (const ConfigKeyword<Context>& k : table) {
      if (k.name == name) {
        found = &k;
        break;
      }
    }
    return found == nullptr ? nullptr : &found->kind;
  };
  while (NextKeywordLine(r, kind_of, err)) {
    if (!found->handler(c, r->value_text)) return false;
  }
  return *err == 0;
}

// Ends the run for a configuration file that cannot be opened: an empty
// console line and `message` on the console only (no log is known yet),
// then the closing sequence with `exit_code`.
[[noreturn]] void EndConfigNotOpened(GatewayLog* log, int exit_code,
                                     std::string_view message);

// The fatal failures of reading, with the program's exit code.
gw::Failure ConfigReadFailure(int exit_code, int err,
                              std::string_view config_name);
// "(Err = n) Too many <what> in config file <name>?"
gw::Failure TooManyFailure(int exit_code, int err, std::string_view what,
                           std::string_view config_name);

// A table read from a block in two passes.  Every callback sees the line as
// `normalize` makes it (the raw line when it is empty).
struct TableBlock {
  std::function<std::string(std::string_view raw)> normalize;
  // True for a line that makes an entry of the table.
  std::function<bool(const std::string& line)> is_entry;
  // Counting pass: a line that makes no entry (may be empty: no warning).
  std::function<void(const std::string& line)> reject;
  // Gives the table room for `count` entries; false ends the reading.
  std::function<bool(size_t count)> allocate;
  // Storing pass: every line of the block, entries and others.
  std::function<void(const std::string& line)> store;
};

enum class TableBlockResult { kRead, kReadError, kNotAllocated };

// Reads the block that starts at the reader's position (the line after its
// keyword line); afterwards the reader stands after the block's end line.
// *err is the error number of a kReadError.
TableBlockResult ReadTableBlock(ConfigReader* reader, const TableBlock& table,
                                int* err);

// Value helpers shared by the keyword handlers.
// The value text trimmed of spaces and lower-cased (names used for matching).
std::string ConfigLowerText(std::string_view value_text);
// *target = ConfigNumber(value_text) when that is above `floor`; otherwise
// *target keeps its value.
void SetNumberAbove(std::string_view value_text, int floor, int* target);
// LOGFILE: the log name, lower-cased, with its "Begin version" record.
void SetConfigLogName(std::string_view value_text, GatewayLog* log);

struct BoardCharset;
// CHARSET: the board's character set (common/charset.h).  A name that is
// not one of the known sets is warned about ("Unknown character set in
// <config name>: <name>") and leaves *set as it was.
void SetConfigCharset(std::string_view value_text, std::string_view config_name,
                      const BoardCharset** set, GatewayLog* log);

}  // namespace gw

#endif  // COMMON_CONFIG_KEYWORDS_H_
