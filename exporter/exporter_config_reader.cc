/*
 * Reads the keyword lines of the configuration into ExporterConfig through a table that sends each
 * keyword to a handler, with every handler reaching the settings through one ConfigContext.
 * gw::ReadKeywordLines walks the lines and calls the handlers; the two block keywords read their
 * tables through ReadTable, which gives a gw::TableBlock the normalising, the line check, the
 * warning, the single allocation and the storing. The context records which tables were made, so a
 * second block of the same kind is fatal. Most derived texts wait for CompleteSettings; only the
 * Organization lines are built here, and the month string is copied from the log at the end.
 */
#include "exporter/exporter_config_reader.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>
#include <utility>

#include "common/config_keywords.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/host.h"
#include "common/text.h"

namespace ferrit {

namespace {

// Every fatal failure of the reading ends the run with exit code 1.

struct ConfigContext {
  gw::ConfigReader* reader;
  // The -F names; when empty, every area line is kept.
  const std::vector<std::string>* filter;
  gw::GatewayLog* log;
  ExporterConfig* config;
  gw::Failure* failure;
  // Set once a table's block has been read, so that a second block of that kind fails.
  bool areas_made = false;
  bool signatures_made = false;
};

const std::string& ConfigName(const ConfigContext* c) {
  return c->config->settings.config_name;
}

// A warning goes to the log and the reading goes on.
void Warn(ConfigContext* c, std::string_view message) {
  gw::ConfigWarning(c->log, message);
}

bool TableFailure(ConfigContext* c, int err) {
  // The failure names "newsgroups" whichever table is being made.
  return gw::Fail(c->failure, gw::TooManyFailure(kExitConfig, err, "newsgroups",
                                                 ConfigName(c)));
}

// Creates a table with room for `count` entries; a table can be made once
// and never empty.
template <typename T>
bool MakeTable(ConfigContext* c, bool* made, size_t count,
               std::vector<T>* table) {
  // A repeated block fails with 10 before the count is checked; an empty block fails with 9.
  if (*made) return TableFailure(c, 10);
  if (count == 0) return TableFailure(c, 9);
  try {
    // Only room is reserved; the entries are pushed by store, so a filtered table can end up with
    // fewer than `count`.
    table->reserve(count);
  } catch (const std::bad_alloc&) {
    return TableFailure(c, host::kErrOutOfMemory);
  }
  *made = true;
  return true;
}

// Reads a table block whose lines are trimmed of spaces and tabs and cased
// by `normalize`; lines that `is_entry` refuses are warned about as
// `invalid` + the line.
bool ReadTable(ConfigContext* c,
               const std::function<std::string(std::string_view)>& normalize,
               const std::function<bool(const std::string&)>& is_entry,
               std::string_view invalid,
               const std::function<bool(size_t)>& allocate,
               const std::function<void(const std::string&)>& store) {
  gw::TableBlock table;
  table.normalize = normalize;
  table.is_entry = is_entry;
  table.reject = [c, invalid](const std::string& line) {
    // A refused line is reported with the line after the prefix, for example "Invalid #
    // parms-Newsgroups line: comp.os".
    Warn(c, std::string(invalid) + line);
  };
  table.allocate = allocate;
  table.store = [&](const std::string& line) {
    // Only lines that is_entry accepts are stored, whatever ReadTableBlock passes on.
    if (is_entry(line)) store(line);
  };
  int err = 0;
  switch (gw::ReadTableBlock(c->reader, table, &err)) {
    case gw::TableBlockResult::kRead:
      return true;
    case gw::TableBlockResult::kReadError:
      return gw::Fail(c->failure,
                      gw::ConfigReadFailure(kExitConfig, err, ConfigName(c)));
    case gw::TableBlockResult::kNotAllocated:
      // Here allocate (MakeTable) has already recorded the failure, so the function returns false
      // without a new one.
      break;
  }
  return false;
}

bool DoNewsgroups(ConfigContext* c, std::string_view) {
  std::vector<AreaEntry>& areas = c->config->areas;
  const std::vector<std::string>& filter = *c->filter;
  return ReadTable(
      c,
      [](std::string_view raw) { return gw::LowerCase(gw::TrimBlanks(raw)); },
      [](const std::string& line) { return gw::WordCount(line) == 2; },
      "Invalid # parms-Newsgroups line: ",
      [&](size_t count) { return MakeTable(c, &c->areas_made, count, &areas); },
      [&](const std::string& line) {
        AreaEntry e;
        e.newsgroup = gw::Word(line, 1);
        // An exact match against the list's names, which ReadListFile lower-cased as well; areas
        // not named are never stored.
        if (!filter.empty() && std::find(filter.begin(), filter.end(),
                                         e.newsgroup) == filter.end()) {
          return;
        }
        e.directory = host::WithTrailingSeparator(gw::Word(line, 2));
        areas.push_back(std::move(e));
      });
}

bool DoSigfiles(ConfigContext* c, std::string_view) {
  std::vector<SignatureEntry>& signatures = c->config->signatures;
  return ReadTable(
      c,
      [](std::string_view raw) { return gw::UpperCase(gw::TrimBlanks(raw)); },
      [](const std::string& line) { return gw::WordCount(line) >= 2; },
      "Invalid # parms-Sigfiles line: ",
      [&](size_t count) {
        return MakeTable(c, &c->signatures_made, count, &signatures);
      },
      [&](const std::string& line) {
        SignatureEntry e;
        e.file = gw::Word(line, 1);
        // Everything from the first space on is the user name, so "JOHN.SIG JOHN  Q DOE" gives the
        // file "JOHN.SIG" and the key "john.q.doe".
        e.key = SignatureKeyOf(std::string_view(line).substr(line.find(' ')));
        signatures.push_back(std::move(e));
      });
}

ExporterSettings& S(ConfigContext* c) { return c->config->settings; }

bool DoAlias(ConfigContext* c, std::string_view v) {
  S(c).site_name = gw::ConfigLowerText(v);
  return true;
}
bool DoAltHiwater(ConfigContext* c, std::string_view) {
  S(c).high_water_slot = 1;
  return true;
}
bool DoCharset(ConfigContext* c, std::string_view v) {
  gw::SetConfigCharset(v, ConfigName(c), &S(c).charset, c->log);
  return true;
}
bool DoFromAlias(ConfigContext* c, std::string_view v) {
  S(c).from_host = gw::ConfigLowerText(v);
  return true;
}
bool DoKa9q(ConfigContext* c, std::string_view v) {
  S(c).ka9q = true;
  S(c).ka9q_directory = host::WithTrailingSeparator(gw::ConfigText(v));
  // KA9Q output also turns off the rnews lines, whatever NORNEWS says.
  S(c).rnews_lines = false;
  return true;
}
bool DoKa9qMailOut(ConfigContext* c, std::string_view v) {
  S(c).ka9q_mail_host = gw::ConfigLowerText(v);
  return true;
}
bool DoKa9qNewsOut(ConfigContext* c, std::string_view v) {
  S(c).ka9q_news_address = gw::ConfigLowerText(v);
  return true;
}
bool DoKeepPath(ConfigContext* c, std::string_view) {
  S(c).keep_path = true;
  return true;
}
bool DoKeepSubject(ConfigContext* c, std::string_view) {
  S(c).keep_subject = true;
  return true;
}
bool DoLogFile(ConfigContext* c, std::string_view v) {
  // The size is taken before SetConfigLogName, which writes the "Begin version" record, so it
  // holds the length the log had before; the last LOGFILE line wins.
  S(c).log_length_before = host::FileSize(gw::ConfigLowerText(v));
  gw::SetConfigLogName(v, c->log);
  return true;
}
bool DoMaxLength(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n < 8192 || n > 16384) {
    // An out-of-range value such as 4096 falls back to 12288 and not to an earlier MAXLENGTH.
    S(c).max_length = kDefaultMaxLength;
    Warn(c, "Invalid Max Message Length in " + ConfigName(c));
  } else {
    S(c).max_length = n;
  }
  return true;
}
bool DoMonthString(ConfigContext* c, std::string_view v) {
  gw::SetMonthString(v, ConfigName(c), gw::MonthStringWarning::kReportError,
                     c->log);
  return true;
}
bool DoMsgIdAlias(ConfigContext* c, std::string_view v) {
  S(c).message_id_host = gw::ConfigLowerText(v);
  return true;
}
bool DoNoRnews(ConfigContext* c, std::string_view) {
  S(c).rnews_lines = false;
  return true;
}
bool DoNoSender(ConfigContext* c, std::string_view) {
  S(c).sender = false;
  return true;
}
bool DoNoStrip(ConfigContext* c, std::string_view) {
  S(c).strip = false;
  return true;
}
bool DoOrganization(ConfigContext* c, std::string_view v) {
  const std::string value = gw::ConfigText(v);
  S(c).organization = value;
  S(c).has_organization = true;
  // Both line ends are built: LF for the article and CR for the rewritten message.
  S(c).organization_lf = "Organization: " + value + "\n";
  S(c).organization_cr = "Organization: " + value + "\r";
  return true;
}
bool DoOutFile(ConfigContext* c, std::string_view v) {
  S(c).out_file = gw::ConfigText(v);
  return true;
}
bool DoPathAlias(ConfigContext* c, std::string_view v) {
  S(c).path_value = gw::ConfigLowerText(v);
  return true;
}
bool DoReplyBanner(ConfigContext* c, std::string_view v) {
  S(c).reply_banner = gw::ConfigText(v);
  return true;
}
bool DoStripTear(ConfigContext* c, std::string_view) {
  S(c).strip_tear = true;
  return true;
}
bool DoTimeOffset(ConfigContext* c, std::string_view v) {
  // Overrides the offset TZ set before reading.
  gw::SetTimeOffset(v, ConfigName(c), &S(c).time_offset, c->log);
  return true;
}
bool DoTimeZone(ConfigContext* c, std::string_view v) {
  S(c).time_zone = gw::UpperCase(gw::ConfigText(v));
  return true;
}
bool DoUseRelay(ConfigContext* c, std::string_view) {
  S(c).use_relay = true;
  return true;
}

using Keyword = gw::ConfigKeyword<ConfigContext>;
using ValueKind = gw::ConfigValueKind;

// Flag handlers ignore their value; the two block handlers read the following lines through the
// shared reader. A repeated value keyword overwrites, so the last line wins.
constexpr Keyword kKeywords[] = {
    {"ALIAS", ValueKind::kValue, DoAlias},
    {"ALTHIWATER", ValueKind::kFlag, DoAltHiwater},
    {"CHARSET", ValueKind::kValue, DoCharset},
    {"FROMALIAS", ValueKind::kValue, DoFromAlias},
    {"KA9Q", ValueKind::kValue, DoKa9q},
    {"KA9QMAILOUT", ValueKind::kValue, DoKa9qMailOut},
    {"KA9QNEWSOUT", ValueKind::kValue, DoKa9qNewsOut},
    {"KEEPPATH", ValueKind::kFlag, DoKeepPath},
    {"KEEPSUBJECT", ValueKind::kFlag, DoKeepSubject},
    {"LOGFILE", ValueKind::kValue, DoLogFile},
    {"MAXLENGTH", ValueKind::kValue, DoMaxLength},
    {"MONTHSTRING", ValueKind::kValue, DoMonthString},
    {"MSGIDALIAS", ValueKind::kValue, DoMsgIdAlias},
    {"NORNEWS", ValueKind::kFlag, DoNoRnews},
    {"NOSENDER", ValueKind::kFlag, DoNoSender},
    {"NOSTRIP", ValueKind::kFlag, DoNoStrip},
    {"ORGANIZATION", ValueKind::kValue, DoOrganization},
    {"OUTFILE", ValueKind::kValue, DoOutFile},
    {"PATHALIAS", ValueKind::kValue, DoPathAlias},
    {"REPLYBANNER", ValueKind::kValue, DoReplyBanner},
    {"STRIPTEAR", ValueKind::kFlag, DoStripTear},
    {"TIMEOFFSET", ValueKind::kValue, DoTimeOffset},
    {"TIMEZONE", ValueKind::kValue, DoTimeZone},
    {"USERELAY", ValueKind::kFlag, DoUseRelay},
    {"BEGIN_NEWSGROUPS", ValueKind::kBlock, DoNewsgroups},
    {"BEGIN_SIGFILES", ValueKind::kBlock, DoSigfiles},
};

}  // namespace

std::string SignatureKeyOf(std::string_view user_name) {
  // Trimming first keeps dots off both ends; only spaces are joined, so a run of them gives one
  // dot: "  John   Q Doe " gives "john.q.doe".
  const std::string name = gw::LowerCase(gw::TrimBlanks(user_name));
  std::string key;
  bool after_space = false;
  for (char ch : name) {
    if (ch == ' ') {
      if (!after_space) key += '.';
      after_space = true;
    } else {
      key += ch;
      after_space = false;
    }
  }
  return key;
}

bool ReadExporterConfig(gw::ConfigReader* reader,
                        const std::vector<std::string>& filter,
                        gw::GatewayLog* log, ExporterConfig* config,
                        gw::Failure* failure) {
  // Both table flags start false for this reading.
  ConfigContext c{reader, &filter, log, config, failure};
  gw::KeywordReading reading;
  reading.reader = reader;
  reading.log = log;
  reading.config_name = config->settings.config_name;
  reading.unknown = gw::UnknownKeywordWarning::kBadLine;
  int err = 0;
  if (!gw::ReadKeywordLines(&reading, kKeywords, &c, &err)) {
    // With err 0 a handler has already recorded its own failure, so none is added.
    if (err == 0) return false;
    return gw::Fail(
        c.failure,
        gw::ConfigReadFailure(kExitConfig, err, config->settings.config_name));
  }
  // MONTHSTRING sets the log's month names, so the copy is taken only once every line has been
  // read.
  config->month_string = log->month_string;
  return true;
}

}  // namespace ferrit
