/*
 * Supports reading configuration files by keyword. NextKeywordLine passes over skipped lines,
 * unknown keywords and value keywords without a value, warning where due, and stops at the next
 * line to handle. ReadTableBlock counts a block's entries, has the table allocated, then seeks
 * back and stores in a second pass. The remaining functions build the fatal failures and apply
 * common values: lower-cased names, numbers above a floor, the log name and the board character
 * set.
 */
#include "common/config_keywords.h"

#include "common/charset.h"
#include "common/config_block.h"
#include "common/config_warning.h"
#include "common/host.h"
#include "common/text.h"

namespace gw {

bool NextKeywordLine(
    KeywordReading* r,
    const std::function<const ConfigValueKind*(std::string_view)>& kind_of,
    int* err) {
  while (NextConfigLine(r->reader, &r->line, err)) {
    // Empty lines and lines with ";" in the first column are skipped without a warning.
    if (!SplitConfigLine(r->line, &r->keyword, &r->value_text)) continue;
    const ConfigValueKind* kind = kind_of(r->keyword);
    // An unknown keyword is warned about in the wording the reading chose.
    if (kind == nullptr) {
      if (r->unknown == UnknownKeywordWarning::kBadLine) {
        ConfigWarning(r->log, "Bad config file line: " + r->line);
      } else {
        WarnUnrecognized(r->log, r->config_name, r->line);
      }
      continue;
    }
    // Only value keywords need a value; flags and blocks go on with whatever value text they have.
    if (*kind == ConfigValueKind::kValue && MissingValue(r->value_text)) {
      WarnMissingValue(r->log, r->config_name, r->line);
      continue;
    }
    return true;
  }
  return false;
}

void EndConfigNotOpened(GatewayLog* log, int exit_code,
                        std::string_view message) {
  host::ConsoleLine();
  host::ConsoleLine(message);
  HintUnmappedDrive(message);
  // The exit code is narrowed to 16 bits before the closing sequence.
  log->exit_code = static_cast<int16_t>(exit_code);
  EndProgram(log);
}

gw::Failure ConfigReadFailure(int exit_code, int err,
                              std::string_view config_name) {
  return {exit_code, ErrMessage(err, "Error reading config file " +
                                         std::string(config_name))};
}

gw::Failure TooManyFailure(int exit_code, int err, std::string_view what,
                           std::string_view config_name) {
  return {exit_code,
          ErrMessage(err, "Too many " + std::string(what) + " in config file " +
                              std::string(config_name) + "?")};
}

TableBlockResult ReadTableBlock(ConfigReader* reader, const TableBlock& table,
                                int* err) {
  // Each callback gets the normalized line; without a normalizer the raw line is copied as is.
  const auto normal = [&table](std::string_view raw) {
    return table.normalize ? table.normalize(raw) : std::string(raw);
  };
  ConfigBlock block = BeginBlock(reader);
  // Example: lines "Ab", "c", "DE", lower-cased, with entries of two or more bytes, give count 2
  // and reject "c", then store "ab", "c" and "de".
  size_t count = 0;
  const bool counted = ReadBlockPass(
      &block,
      [&](std::string_view raw) {
        const std::string line = normal(raw);
        if (table.is_entry(line)) {
          ++count;
        } else if (table.reject) {
          table.reject(line);
        }
      },
      err);
  if (!counted) return TableBlockResult::kReadError;
  // A refused allocation stops before the storing pass; the counting pass has already left the
  // reader after the end line.
  if (!table.allocate(count)) return TableBlockResult::kNotAllocated;
  // The storing pass sees every line, rejected ones too, so `store` must tell entries apart
  // itself.
  const bool stored = ReadBlockPass(
      &block, [&](std::string_view raw) { table.store(normal(raw)); }, err);
  return stored ? TableBlockResult::kRead : TableBlockResult::kReadError;
}

std::string ConfigLowerText(std::string_view value_text) {
  return LowerCase(ConfigText(value_text));
}

void SetNumberAbove(std::string_view value_text, int floor, int* target) {
  const int n = ConfigNumber(value_text);
  // A value equal to the floor keeps the target: with floor 20, 20 leaves it and 21 sets it.
  if (n > floor) *target = n;
}

void SetConfigLogName(std::string_view value_text, GatewayLog* log) {
  SetLogName(log, ConfigLowerText(value_text));
}

void SetConfigCharset(std::string_view value_text, std::string_view config_name,
                      const BoardCharset** set, GatewayLog* log) {
  const std::string name = Trim(value_text);
  const BoardCharset* found = FindBoardCharset(name);
  // An unknown name is warned about and leaves *set unchanged.
  if (found == nullptr) {
    ConfigWarning(log, "Unknown character set in " + std::string(config_name) +
                           ": " + name);
    return;
  }
  *set = found;
}

}  // namespace gw
