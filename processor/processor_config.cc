#include "processor/processor_config.h"

#include <new>
#include <string_view>

#include "common/config_block.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/fido_address.h"
#include "common/host.h"
#include "common/text.h"

namespace pallamar {

namespace {

struct ConfigContext {
  gw::ConfigReader* reader;
  gw::GatewayLog* log;
  ProcessorConfig* config;
  ConfigFailure* failure;
  std::string line;  // the keyword line being handled
};

// A warning: an empty console line, then the message with flag "!".
void Warn(ConfigContext* c, std::string_view message) {
  gw::ConfigWarning(c->log, message);
}

bool Fail(ConfigContext* c, int exit_code, std::string message) {
  c->failure->exit_code = exit_code;
  c->failure->message = std::move(message);
  return false;
}

// The next line of the file; false at the end or on a read error (then
// *failed is set and the failure filled).
bool NextLine(ConfigContext* c, std::string* line, bool* failed) {
  int err = 0;
  if (gw::NextConfigLine(c->reader, line, &err)) return true;
  if (err != 0) {
    *failed = true;
    Fail(c, 4,
         gw::ErrMessage(err, "Error reading config file " +
                                 c->config->settings.config_name));
  }
  return false;
}

enum class ValueKind { kText, kNumber, kFlag, kBlock };

using Handler = bool (*)(ConfigContext* c, std::string_view value_text);

bool DoAddress(ConfigContext* c, std::string_view v) {
  c->config->settings.own_address =
      gw::ParseFidoAddress(gw::LowerCase(gw::ConfigText(v)));
  return true;
}

bool DoAlias(ConfigContext* c, std::string_view v) {
  c->config->settings.alias = gw::LowerCase(gw::ConfigText(v));
  return true;
}

bool DoHeaderLines(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n > 20) c->config->settings.header_lines = n;
  return true;
}

bool DoIgnoreFirst(ConfigContext* c, std::string_view) {
  c->config->settings.ignore_first = !c->config->settings.ignore_first;
  return true;
}

bool DoInBuffer(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n > 512) c->config->settings.in_buffer = n;
  return true;
}

bool DoInFiles(ConfigContext* c, std::string_view v) {
  c->config->settings.in_files = gw::ConfigText(v);
  return true;
}

bool DoKillCr(ConfigContext* c, std::string_view) {
  c->config->settings.kill_cr = true;
  return true;
}

bool DoLogFile(ConfigContext* c, std::string_view v) {
  gw::SetLogName(c->log, gw::LowerCase(gw::ConfigText(v)));
  return true;
}

bool DoMaxFiles(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n > 0) c->config->settings.max_files = n;
  return true;
}

bool DoMonthString(ConfigContext* c, std::string_view v) {
  gw::SetMonthString(v, c->config->settings.config_name,
                     gw::MonthStringWarning::kReportError, c->log);
  return true;
}

bool DoNoZones(ConfigContext* c, std::string_view) {
  c->config->settings.no_zones = true;
  return true;
}

bool DoOutbound(ConfigContext* c, std::string_view v) {
  c->config->settings.outbound =
      host::WithoutTrailingSeparator(gw::ConfigText(v));
  return true;
}

bool DoOutBuffer(ConfigContext* c, std::string_view v) {
  const int n = gw::ConfigNumber(v);
  if (n > 512) c->config->settings.out_buffer = n;
  return true;
}

bool DoPkText(ConfigContext* c, std::string_view v) {
  std::string ext;
  if (!v.empty()) {
    ext = gw::ConfigText(v);
    if (ext.empty() || ext[0] != '.') ext = std::string(".").append(ext);
    if (ext.size() > 4) ext.resize(4);
  }
  c->config->settings.extension = ext;
  return true;
}

bool DoQuiet(ConfigContext* c, std::string_view) {
  c->config->settings.verbose = false;
  return true;
}

bool DoNewsNodes(ConfigContext* c, std::string_view) {
  std::string line;
  std::string trimmed;
  bool failed = false;
  while (NextLine(c, &line, &failed)) {
    const NodeLineResult r =
        ReadNodeLine(line, c->config->settings, host::Centiseconds(),
                     &c->config->nodes, &trimmed);
    if (r == NodeLineResult::kEnd) return true;
    if (r == NodeLineResult::kBad) {
      Warn(c, "Bad config file NewsNodes line: " + trimmed);
    } else if (r == NodeLineResult::kBadAddress) {
      Warn(c, "Bad config file NewsNodes line (not an address): " + trimmed);
    } else if (r == NodeLineResult::kTooMany) {
      Warn(c, "Too many NewsNodes (32 at most), line ignored: " + trimmed);
    }
  }
  return !failed;
}

bool IsSubscriberLine(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

bool DoNewsGroups(ConfigContext* c, std::string_view) {
  const std::string& cfg = c->config->settings.config_name;
  if (c->config->nodes.nodes.empty()) {
    return Fail(c, 4, "Config Err-Begin_NewsGroups before NewsNodes specified");
  }
  gw::ConfigBlock block = gw::BeginBlock(c->reader);
  // Counting pass: every line up to the end line that is not a subscriber
  // line is a group line.
  size_t count = 0;
  int err = 0;
  if (!gw::ReadBlockPass(
          &block,
          [&count](std::string_view line) {
            if (!IsSubscriberLine(line)) ++count;
          },
          &err)) {
    return Fail(c, 4, gw::ErrMessage(err, "Error reading config file " + cfg));
  }
  GroupTable& groups = c->config->groups;
  try {
    groups.entries.reserve(groups.entries.size() + count);
  } catch (const std::bad_alloc&) {
    return Fail(
        c, 4,
        gw::ErrMessage(host::kErrOutOfMemory,
                       "Too many newsgroups in config file " + cfg + "?"));
  }
  const NodeTable& nodes = c->config->nodes;
  bool has_current = false;
  size_t current_index = 0;
  const auto store = [&](std::string_view line) {
    if (IsSubscriberLine(line)) {
      if (!has_current) {
        Warn(c, "Bad config file NewsGroups line (not a NewsGroup): " +
                    std::string(line));
        return;
      }
      const std::string name = gw::LowerCase(gw::TrimBlanks(line));
      size_t i = 0;
      while (i < nodes.nodes.size() && nodes.nodes[i].name != name) ++i;
      if (i == nodes.nodes.size()) {
        Warn(c, "Bad config file NewsGroups line (not a NewsNode): " +
                    std::string(line));
        return;
      }
      groups.entries[current_index].subscribers = gw::BitSet(
          groups.entries[current_index].subscribers, static_cast<int>(i) + 1);
      return;
    }
    AddGroup(gw::LowerCase(gw::TrimBlanks(line)), nodes.every_group, &groups);
    current_index = groups.entries.size() - 1;
    has_current = true;
  };
  if (!gw::ReadBlockPass(&block, store, &err)) {
    return Fail(c, 4, gw::ErrMessage(err, "Error reading config file " + cfg));
  }
  return true;
}

struct Keyword {
  std::string_view name;
  ValueKind kind;
  Handler handler;
};

constexpr Keyword kKeywords[] = {
    {"ADDRESS", ValueKind::kText, DoAddress},
    {"ALIAS", ValueKind::kText, DoAlias},
    {"HEADERLINES", ValueKind::kNumber, DoHeaderLines},
    {"IGNOREFIRST", ValueKind::kFlag, DoIgnoreFirst},
    {"INBUFFER", ValueKind::kNumber, DoInBuffer},
    {"INFILES", ValueKind::kText, DoInFiles},
    {"KILLCR", ValueKind::kFlag, DoKillCr},
    {"LOGFILE", ValueKind::kText, DoLogFile},
    {"MAXFILES", ValueKind::kNumber, DoMaxFiles},
    {"MONTHSTRING", ValueKind::kText, DoMonthString},
    {"NOZONES", ValueKind::kFlag, DoNoZones},
    {"OUTBOUND", ValueKind::kText, DoOutbound},
    {"OUTBUFFER", ValueKind::kNumber, DoOutBuffer},
    // PKTEXT alone on its line means "no extension", so it is a flag here
    // as far as the missing-value check goes.
    {"PKTEXT", ValueKind::kFlag, DoPkText},
    {"QUIET", ValueKind::kFlag, DoQuiet},
    {"BEGIN_NEWSNODES", ValueKind::kBlock, DoNewsNodes},
    {"BEGIN_NEWSGROUPS", ValueKind::kBlock, DoNewsGroups},
};

const Keyword* FindKeyword(std::string_view name) {
  for (const Keyword& k : kKeywords) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

}  // namespace

bool ReadProcessorConfig(gw::ConfigReader* reader, gw::GatewayLog* log,
                         ProcessorConfig* config, ConfigFailure* failure) {
  ConfigContext c{reader, log, config, failure, {}};
  std::string keyword;
  std::string value_text;
  bool failed = false;
  while (NextLine(&c, &c.line, &failed)) {
    if (!gw::SplitConfigLine(c.line, &keyword, &value_text)) continue;
    const Keyword* k = FindKeyword(keyword);
    if (k == nullptr) {
      gw::WarnUnrecognized(log, config->settings.config_name, c.line);
      continue;
    }
    if ((k->kind == ValueKind::kText || k->kind == ValueKind::kNumber) &&
        gw::MissingValue(value_text)) {
      gw::WarnMissingValue(log, config->settings.config_name, c.line);
      continue;
    }
    if (!k->handler(&c, value_text)) return false;
  }
  if (failed) return false;
  SortGroups(&config->groups);
  return true;
}

}  // namespace pallamar
