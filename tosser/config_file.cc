/*
 * Reads the tosser's keyword configuration into a TosserConfig. ReadKeywordLines dispatches each
 * keyword through kKeywords to a Do handler, which writes settings through the shared
 * ConfigContext. The two BEGIN_ blocks go through ReadBlock, whose allocate step sizes a table
 * before its store step fills it. After the file ends, ReadTosserConfig fills the netmail and bad
 * messages entries, defaults the mail addresses and sorts both tables, so keywords may come in any
 * order. A handler returning false stops the reading with its failure already recorded.
 */
#include "tosser/config_file.h"

#include <functional>
#include <new>

#include "common/command_line.h"
#include "common/config_keywords.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/fido_address.h"
#include "common/host.h"
#include "common/name_table.h"
#include "common/text.h"
#include "tosser/alias_table.h"

namespace quellin {

namespace {

// Every fatal failure of the reading ends the run with exit code 4.

struct ConfigContext {
  // The reading in progress, giving the current line for warnings and the reader for blocks.
  gw::KeywordReading* reading;
  gw::GatewayLog* log;
  TosserConfig* config;
  // Filled through gw::Fail when a block cannot be read or given room; the reading then returns
  // false.
  gw::Failure* failure;
};

TosserSettings& S(ConfigContext* c) { return c->config->settings; }

bool DoAddress(ConfigContext* c, std::string_view v) {
  S(c).own_address = gw::ParseFidoAddressNoDomain(v);
  return true;
}
bool DoAlias(ConfigContext* c, std::string_view v) {
  S(c).alias = gw::ConfigLowerText(v);
  return true;
}
bool DoBadMsg(ConfigContext* c, std::string_view v) {
  S(c).bad_msg = AreaDirectory(gw::ConfigText(v));
  return true;
}
bool DoCharset(ConfigContext* c, std::string_view v) {
  gw::SetConfigCharset(v, S(c).config_name, &S(c).charset, c->log);
  return true;
}
bool DoHeaderLines(ConfigContext* c, std::string_view v) {
  // Only values above 20 take effect: 25 is taken, while 10 leaves the default.
  gw::SetNumberAbove(v, 20, &S(c).header_lines);
  return true;
}
bool DoHistory(ConfigContext* c, std::string_view v) {
  S(c).history = gw::ConfigText(v);
  return true;
}
bool DoHistDays(ConfigContext* c, std::string_view v) {
  gw::SetNumberAbove(v, 0, &S(c).history_days);
  return true;
}
bool DoIgnoreFirst(ConfigContext* c, std::string_view) {
  S(c).ignore_first = true;
  return true;
}
bool DoInBuffer(ConfigContext* c, std::string_view v) {
  // The floor is 512 itself, so "INBUFFER 512" leaves the default.
  gw::SetNumberAbove(v, 512, &S(c).in_buffer);
  return true;
}
bool DoInFiles(ConfigContext* c, std::string_view v) {
  S(c).in_files = gw::ConfigText(v);
  return true;
}
bool DoKeepPath(ConfigContext* c, std::string_view) {
  S(c).keep_path = true;
  return true;
}
bool DoKeepReceived(ConfigContext* c, std::string_view) {
  S(c).keep_received = true;
  return true;
}
bool DoKeepSubject(ConfigContext* c, std::string_view) {
  S(c).keep_subject = true;
  return true;
}
bool DoKillCr(ConfigContext* c, std::string_view) {
  S(c).kill_cr = true;
  return true;
}
bool DoKludge(ConfigContext* c, std::string_view v) {
  // Once kMaxKludgeLines are held, further KLUDGE lines are dropped without a warning.
  if (S(c).kludges.size() < size_t(kMaxKludgeLines)) {
    S(c).kludges.push_back(gw::ConfigText(v));
  }
  return true;
}
bool DoLogFile(ConfigContext* c, std::string_view v) {
  gw::SetConfigLogName(v, c->log);
  return true;
}
bool DoMailAttrib(ConfigContext* c, std::string_view v) {
  S(c).mail_attrib = gw::ConfigNumber(v);
  return true;
}
bool DoMailFrom(ConfigContext* c, std::string_view v) {
  // Cut so that the name field keeps a NUL after it.
  S(c).mail_from = gw::ConfigText(v).substr(0, kFidoNameLength);
  return true;
}
bool DoMailFromAddress(ConfigContext* c, std::string_view v) {
  S(c).mail_from_address = gw::ParseFidoAddressNoDomain(v);
  return true;
}
bool DoMailPath(ConfigContext* c, std::string_view v) {
  S(c).mail_path = AreaDirectory(gw::ConfigText(v));
  return true;
}
bool DoMailPattern(ConfigContext* c, std::string_view v) {
  // A pattern of nothing would make every file mail; it is a missing value.
  const std::string pattern = gw::ConfigText(v);
  // An empty value keeps the earlier pattern and only warns, naming the current line.
  if (pattern.empty()) {
    gw::WarnMissingValue(c->log, S(c).config_name, c->reading->line);
    return true;
  }
  S(c).mail_pattern = pattern;
  return true;
}
bool DoMailToAddress(ConfigContext* c, std::string_view v) {
  S(c).mail_to_address = gw::ParseFidoAddressNoDomain(v);
  return true;
}
bool DoMaxFiles(ConfigContext* c, std::string_view v) {
  gw::SetNumberAbove(v, 0, &S(c).max_files);
  return true;
}
bool DoMonthString(ConfigContext* c, std::string_view v) {
  gw::SetMonthString(v, S(c).config_name, gw::MonthStringWarning::kConsoleLine,
                     c->log);
  return true;
}
bool DoQuiet(ConfigContext* c, std::string_view) {
  S(c).verbose = false;
  return true;
}
bool DoSetLocal(ConfigContext* c, std::string_view) {
  S(c).set_local = true;
  return true;
}
bool DoSummary(ConfigContext* c, std::string_view) {
  S(c).summary = true;
  return true;
}
bool DoTimeOffset(ConfigContext* c, std::string_view v) {
  gw::SetTimeOffset(v, S(c).config_name, &S(c).time_offset, c->log);
  return true;
}

// The first space or tab of a trimmed block line, npos when none.
size_t BlockSeparator(std::string_view line) {
  return line.find_first_of(" \t");
}

// Reads a block whose lines are trimmed of spaces and tabs and hold a
// separator: counts them (reporting the others as `too_few` + the line,
// lower-cased), lets `allocate` size the table, then hands each of them to
// `store` with the separator's position.
bool ReadBlock(ConfigContext* c, std::string_view too_few,
               const std::function<bool(size_t)>& allocate,
               const std::function<void(const std::string&, size_t)>& store) {
  const auto is_entry = [](const std::string& line) {
    // A line counts as an entry only when it still holds a space or tab after trimming.
    return BlockSeparator(line) != std::string::npos;
  };
  gw::TableBlock table;
  table.normalize = [](std::string_view raw) { return gw::TrimBlanks(raw); };
  table.is_entry = is_entry;
  // Each rejected line is reported lower-cased behind the given prefix, so "Lonely" in the alias
  // block warns "Too few parameters - Aliases line: lonely".
  table.reject = [c, too_few](const std::string& line) {
    gw::ConfigWarning(c->log, std::string(too_few) + gw::LowerCase(line));
  };
  table.allocate = allocate;
  // Lines are checked again here so that store sees only entries, with the separator found afresh
  // in the trimmed line.
  table.store = [&](const std::string& line) {
    if (is_entry(line)) store(line, BlockSeparator(line));
  };
  int err = 0;
  switch (gw::ReadTableBlock(c->reading->reader, table, &err)) {
    case gw::TableBlockResult::kRead:
      return true;
    case gw::TableBlockResult::kReadError:
      // A read error ends the run with kExitConfig and the error number the block reader gave.
      return gw::Fail(c->failure, gw::ConfigReadFailure(kExitConfig, err,
                                                        S(c).config_name));
    case gw::TableBlockResult::kNotAllocated:
      // The allocate step failed and has already set *failure through TableFailure, so false just
      // stops the reading.
      break;
  }
  return false;
}

// Fails the reading for a table that cannot get room for its entries.
bool TableFailure(ConfigContext* c, std::string_view what) {
  return gw::Fail(c->failure,
                  gw::TooManyFailure(kExitConfig, host::kErrOutOfMemory, what,
                                     S(c).config_name));
}

bool DoNameAliases(ConfigContext* c, std::string_view) {
  AliasTable& aliases = c->config->aliases;
  return ReadBlock(
      c, "Too few parameters - Aliases line: ",
      [&](size_t count) {
        try {
          // Clearing first makes a later block replace an earlier one instead of adding to it.
          aliases.clear();
          aliases.reserve(count);
        } catch (const std::bad_alloc&) {
          return TableFailure(c, "namealiases");
        }
        return true;
      },
      [&](const std::string& line, size_t) { AddAliasLine(line, &aliases); });
}

bool DoNewsGroups(ConfigContext* c, std::string_view) {
  std::vector<TossAreaEntry>& areas = c->config->areas.entries;
  return ReadBlock(
      c, "Too few parameters - NewsGroups line: ",
      [&](size_t count) {
        try {
          areas.clear();
          // This keeps room for the two fixed entries in front. resize(2) leaves them as empty
          // slots for ReadTosserConfig to fill after the file.
          areas.reserve(count + 2);
          areas.resize(2);
        } catch (const std::bad_alloc&) {
          return TableFailure(c, "newsgroups");
        }
        return true;
      },
      [&](const std::string& raw, size_t sep) {
        // Lower-casing the whole line also lower-cases the directory, so "C:\MSG\CLANG" becomes
        // "c:\msg\clang\".
        const std::string line = gw::LowerCase(raw);
        TossAreaEntry e;
        e.name = line.substr(0, sep);
        std::string dir = gw::TrimBlanksLeft(line.substr(sep + 1));
        // Only a space ends the directory, so "/a/ word" gives "/a/", while a directory with no
        // space after it keeps the whole rest.
        dir.resize(std::min(dir.size(), dir.find(' ')));
        e.directory = AreaDirectory(dir);
        areas.push_back(std::move(e));
      });
}

using Keyword = gw::ConfigKeyword<ConfigContext>;
using ValueKind = gw::ConfigValueKind;

// Lists each keyword with the kind of value it takes; the handlers of flag keywords ignore any
// value.
constexpr Keyword kKeywords[] = {
    {"ADDRESS", ValueKind::kValue, DoAddress},
    {"ALIAS", ValueKind::kValue, DoAlias},
    {"BADMSG", ValueKind::kValue, DoBadMsg},
    {"CHARSET", ValueKind::kValue, DoCharset},
    {"HEADERLINES", ValueKind::kValue, DoHeaderLines},
    {"HISTDAYS", ValueKind::kValue, DoHistDays},
    {"HISTORY", ValueKind::kValue, DoHistory},
    {"IGNOREFIRST", ValueKind::kFlag, DoIgnoreFirst},
    {"INBUFFER", ValueKind::kValue, DoInBuffer},
    {"INFILES", ValueKind::kValue, DoInFiles},
    {"KEEPPATH", ValueKind::kFlag, DoKeepPath},
    {"KEEPRECEIVED", ValueKind::kFlag, DoKeepReceived},
    {"KEEPSUBJECT", ValueKind::kFlag, DoKeepSubject},
    {"KILLCR", ValueKind::kFlag, DoKillCr},
    {"KLUDGE", ValueKind::kValue, DoKludge},
    {"LOGFILE", ValueKind::kValue, DoLogFile},
    {"MAILATTRIB", ValueKind::kValue, DoMailAttrib},
    {"MAILFROM", ValueKind::kValue, DoMailFrom},
    {"MAILFROMADDRESS", ValueKind::kValue, DoMailFromAddress},
    {"MAILPATH", ValueKind::kValue, DoMailPath},
    {"MAILPATTERN", ValueKind::kValue, DoMailPattern},
    {"MAILTOADDRESS", ValueKind::kValue, DoMailToAddress},
    {"MAXFILES", ValueKind::kValue, DoMaxFiles},
    {"MONTHSTRING", ValueKind::kValue, DoMonthString},
    {"QUIET", ValueKind::kFlag, DoQuiet},
    {"SETLOCAL", ValueKind::kFlag, DoSetLocal},
    {"SUMMARY", ValueKind::kFlag, DoSummary},
    {"TIMEOFFSET", ValueKind::kValue, DoTimeOffset},
    {"BEGIN_NAMEALIASES", ValueKind::kBlock, DoNameAliases},
    {"BEGIN_NEWSGROUPS", ValueKind::kBlock, DoNewsGroups},
};

// All four parts zero marks an address that its keyword never set, or that was set to 0:0/0.0.
bool IsZero(const gw::FidoAddress& a) {
  return a.zone == 0 && a.net == 0 && a.node == 0 && a.point == 0;
}

std::string_view AreaName(const TossAreaEntry& e) { return e.name; }

}  // namespace

std::string ConfigNameFromCommandLine(std::string_view command_tail) {
  const std::string name = gw::CommandLineName(command_tail);
  return name.empty() ? std::string(kDefaultConfigName) : name;
}

std::string AreaDirectory(std::string_view text) {
  if (text.empty()) return "";
  // An empty value stays empty, so an unset BADMSG leaves bad_msg empty, which ChooseTargets reads
  // as no bad messages area.
  return host::WithTrailingSeparator(text);
}

bool ReadTosserConfig(gw::ConfigReader* reader, gw::GatewayLog* log,
                      TosserConfig* config, gw::Failure* failure) {
  TosserSettings& s = config->settings;
  gw::KeywordReading reading;
  reading.reader = reader;
  reading.log = log;
  reading.config_name = s.config_name;
  ConfigContext c{&reading, log, config, failure};
  int err = 0;
  if (!gw::ReadKeywordLines(&reading, kKeywords, &c, &err)) {
    // Without a read error, the stop came from a handler that has already filled *failure.
    if (err == 0) return false;
    return gw::Fail(c.failure,
                    gw::ConfigReadFailure(kExitConfig, err, s.config_name));
  }

  std::vector<TossAreaEntry>& areas = config->areas.entries;
  // Without a newsgroup block nothing made the two fixed slots, so they are made here.
  if (areas.size() < 2) areas.resize(2);
  // Filled after the whole file, so MAILPATH and BADMSG count wherever they stand, even after the
  // blocks.
  Area(&config->areas, kNetmailArea) = {"NetMail Area", s.mail_path, 0, 0};
  Area(&config->areas, kBadMessagesArea) = {"Bad Messages Area!", s.bad_msg, 0,
                                            0};
  // A mail address that is still zero takes ADDRESS, which may itself be zero.
  if (IsZero(s.mail_from_address)) s.mail_from_address = s.own_address;
  if (IsZero(s.mail_to_address)) s.mail_to_address = s.own_address;
  SortAliases(&config->aliases);
  // Only the newsgroup entries from index 2 on are sorted, so the netmail and bad messages entries
  // stay in front.
  gw::GapSort(areas.data() + 2, areas.size() - 2, AreaName);
  return true;
}

}  // namespace quellin
