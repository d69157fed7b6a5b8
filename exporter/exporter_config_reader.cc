#include "exporter/exporter_config_reader.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>
#include <utility>

#include "common/config_block.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/host.h"
#include "common/text.h"

namespace ferrit {

namespace {

struct ConfigContext {
  gw::ConfigReader* reader;
  const std::vector<std::string>* filter;
  gw::GatewayLog* log;
  ExporterConfig* config;
  ExportFailure* failure;
  bool areas_made = false;
  bool signatures_made = false;
};

const std::string& ConfigName(const ConfigContext* c) {
  return c->config->settings.config_name;
}

void Warn(ConfigContext* c, std::string_view message) {
  gw::ConfigWarning(c->log, message);
}

bool Fail(ConfigContext* c, std::string message) {
  c->failure->exit_code = 1;
  c->failure->message = std::move(message);
  return false;
}

bool ReadFailure(ConfigContext* c, int err) {
  return Fail(c, gw::ErrMessage(err, "Error reading config file " +
                                         ConfigName(c)));
}

bool TableFailure(ConfigContext* c, int err) {
  return Fail(c, gw::ErrMessage(err, "Too many newsgroups in config file " +
                                         ConfigName(c) + "?"));
}

// One pass over the block; a read failure is fatal.
bool BlockPass(ConfigContext* c, gw::ConfigBlock* block,
               const std::function<void(std::string_view)>& on_line) {
  int err = 0;
  if (!gw::ReadBlockPass(block, on_line, &err)) return ReadFailure(c, err);
  return true;
}

// Creates a table with room for `count` entries; a table can be made once
// and never empty.
template <typename T>
bool MakeTable(ConfigContext* c, bool* made, size_t count,
               std::vector<T>* table) {
  if (*made) return TableFailure(c, 10);
  if (count == 0) return TableFailure(c, 9);
  try {
    table->reserve(count);
  } catch (const std::bad_alloc&) {
    return TableFailure(c, host::kErrOutOfMemory);
  }
  *made = true;
  return true;
}

bool DoNewsgroups(ConfigContext* c, std::string_view) {
  gw::ConfigBlock block = gw::BeginBlock(c->reader);
  size_t count = 0;
  auto count_line = [c, &count](std::string_view raw) {
    const std::string line = gw::LowerCase(gw::TrimBlanks(raw));
    if (gw::WordCount(line) == 2) {
      ++count;
    } else {
      Warn(c, "Invalid # parms-Newsgroups line: " + line);
    }
  };
  if (!BlockPass(c, &block, count_line)) return false;
  std::vector<AreaEntry>& areas = c->config->areas;
  if (!MakeTable(c, &c->areas_made, count, &areas)) return false;
  const std::vector<std::string>& filter = *c->filter;
  auto store_line = [&areas, &filter](std::string_view raw) {
    const std::string line = gw::LowerCase(gw::TrimBlanks(raw));
    if (gw::WordCount(line) != 2) return;
    AreaEntry e;
    e.newsgroup = gw::Word(line, 1);
    if (!filter.empty() &&
        std::find(filter.begin(), filter.end(), e.newsgroup) == filter.end()) {
      return;
    }
    e.directory = host::WithTrailingSeparator(gw::Word(line, 2));
    areas.push_back(std::move(e));
  };
  return BlockPass(c, &block, store_line);
}

bool DoSigfiles(ConfigContext* c, std::string_view) {
  gw::ConfigBlock block = gw::BeginBlock(c->reader);
  size_t count = 0;
  auto count_line = [c, &count](std::string_view raw) {
    const std::string line = gw::UpperCase(gw::TrimBlanks(raw));
    if (gw::WordCount(line) >= 2) {
      ++count;
    } else {
      Warn(c, "Invalid # parms-Sigfiles line: " + line);
    }
  };
  if (!BlockPass(c, &block, count_line)) return false;
  std::vector<SignatureEntry>& signatures = c->config->signatures;
  if (!MakeTable(c, &c->signatures_made, count, &signatures)) return false;
  auto store_line = [&signatures](std::string_view raw) {
    const std::string line = gw::UpperCase(gw::TrimBlanks(raw));
    if (gw::WordCount(line) < 2) return;
    SignatureEntry e;
    e.file = gw::Word(line, 1);
    e.key = SignatureKeyOf(std::string_view(line).substr(line.find(' ')));
    signatures.push_back(std::move(e));
  };
  return BlockPass(c, &block, store_line);
}

using Handler = bool (*)(ConfigContext* c, std::string_view value_text);

ExporterSettings& S(ConfigContext* c) { return c->config->settings; }

std::string LowerText(std::string_view v) {
  return gw::LowerCase(gw::ConfigText(v));
}

bool DoAlias(ConfigContext* c, std::string_view v) {
  S(c).site_name = LowerText(v);
  return true;
}
bool DoAltHiwater(ConfigContext* c, std::string_view) {
  S(c).high_water_slot = 1;
  return true;
}
bool DoFromAlias(ConfigContext* c, std::string_view v) {
  S(c).from_host = LowerText(v);
  return true;
}
bool DoKa9q(ConfigContext* c, std::string_view v) {
  S(c).ka9q = true;
  S(c).ka9q_directory = host::WithTrailingSeparator(gw::ConfigText(v));
  S(c).rnews_lines = false;
  return true;
}
bool DoKa9qMailOut(ConfigContext* c, std::string_view v) {
  S(c).ka9q_mail_host = LowerText(v);
  return true;
}
bool DoKa9qNewsOut(ConfigContext* c, std::string_view v) {
  S(c).ka9q_news_address = LowerText(v);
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
  gw::SetLogName(c->log, LowerText(v));
  return true;
}
bool DoMaxLength(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n < 8192 || n > 16384) {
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
  S(c).message_id_host = LowerText(v);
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
  S(c).organization_lf = "Organization: " + value + "\n";
  S(c).organization_cr = "Organization: " + value + "\r";
  return true;
}
bool DoOutFile(ConfigContext* c, std::string_view v) {
  S(c).out_file = gw::ConfigText(v);
  return true;
}
bool DoPathAlias(ConfigContext* c, std::string_view v) {
  S(c).path_value = LowerText(v);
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

enum class ValueKind { kText, kNumber, kFlag, kBlock };

struct Keyword {
  std::string_view name;
  ValueKind kind;
  Handler handler;
};

constexpr Keyword kKeywords[] = {
    {"ALIAS", ValueKind::kText, DoAlias},
    {"ALTHIWATER", ValueKind::kFlag, DoAltHiwater},
    {"FROMALIAS", ValueKind::kText, DoFromAlias},
    {"KA9Q", ValueKind::kText, DoKa9q},
    {"KA9QMAILOUT", ValueKind::kText, DoKa9qMailOut},
    {"KA9QNEWSOUT", ValueKind::kText, DoKa9qNewsOut},
    {"KEEPPATH", ValueKind::kFlag, DoKeepPath},
    {"KEEPSUBJECT", ValueKind::kFlag, DoKeepSubject},
    {"LOGFILE", ValueKind::kText, DoLogFile},
    {"MAXLENGTH", ValueKind::kNumber, DoMaxLength},
    {"MONTHSTRING", ValueKind::kText, DoMonthString},
    {"MSGIDALIAS", ValueKind::kText, DoMsgIdAlias},
    {"NORNEWS", ValueKind::kFlag, DoNoRnews},
    {"NOSENDER", ValueKind::kFlag, DoNoSender},
    {"NOSTRIP", ValueKind::kFlag, DoNoStrip},
    {"ORGANIZATION", ValueKind::kText, DoOrganization},
    {"OUTFILE", ValueKind::kText, DoOutFile},
    {"PATHALIAS", ValueKind::kText, DoPathAlias},
    {"REPLYBANNER", ValueKind::kText, DoReplyBanner},
    {"STRIPTEAR", ValueKind::kFlag, DoStripTear},
    {"TIMEOFFSET", ValueKind::kNumber, DoTimeOffset},
    {"TIMEZONE", ValueKind::kText, DoTimeZone},
    {"USERELAY", ValueKind::kFlag, DoUseRelay},
    {"BEGIN_NEWSGROUPS", ValueKind::kBlock, DoNewsgroups},
    {"BEGIN_SIGFILES", ValueKind::kBlock, DoSigfiles},
};

const Keyword* FindKeyword(std::string_view name) {
  for (const Keyword& k : kKeywords) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace

std::string SignatureKeyOf(std::string_view user_name) {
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
                        ExportFailure* failure) {
  ConfigContext c{reader, &filter, log, config, failure};
  std::string line;
  std::string keyword;
  std::string value_text;
  int err = 0;
  while (gw::NextConfigLine(reader, &line, &err)) {
    if (!gw::SplitConfigLine(line, &keyword, &value_text)) continue;
    const Keyword* k = FindKeyword(keyword);
    if (k == nullptr) {
      Warn(&c, "Bad config file line: " + line);
      continue;
    }
    if ((k->kind == ValueKind::kText || k->kind == ValueKind::kNumber) &&
        gw::MissingValue(value_text)) {
      gw::WarnMissingValue(log, config->settings.config_name, line);
      continue;
    }
    if (!k->handler(&c, value_text)) return false;
  }
  if (err != 0) return ReadFailure(&c, err);
  config->month_string = log->month_string;
  return true;
}

}  // namespace ferrit
