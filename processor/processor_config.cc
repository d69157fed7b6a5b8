/*
 * Reads the processor's configuration file into a ProcessorConfig by dispatching each keyword line
 * through the kKeywords table to a handler that writes one setting. Every handler gets the same
 * ConfigContext, so the block handlers can pull further lines from the reader themselves and
 * report through the log and failure record. NewsNodes must come before NewsGroups, because
 * subscriber lines in the group block are resolved against the node table by name. Only after the
 * whole file is read is the group table sorted.
 */
#include "processor/processor_config.h"

#include <new>
#include <string_view>

#include "common/config_keywords.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/fido_address.h"
#include "common/host.h"
#include "common/text.h"

namespace pallamar {

namespace {

// One instance lives on ReadProcessorConfig's stack for the whole read; handlers write settings
// through config and report through log and failure.
struct ConfigContext {
  gw::ConfigReader* reader;
  gw::GatewayLog* log;
  ProcessorConfig* config;
  gw::Failure* failure;
};

// A warning: an empty console line, then the message with flag "!".
void Warn(ConfigContext* c, std::string_view message) {
  gw::ConfigWarning(c->log, message);
}

// Turns a reader error code into a fatal failure with the config exit code that names the
// configuration file.
bool ReadFailed(ConfigContext* c, int err) {
  return gw::Fail(
      c->failure,
      gw::ConfigReadFailure(kExitConfig, err, c->config->settings.config_name));
}

// The next line of the file; false at the end or on a read error (then
// *failed is set and the failure filled).
bool NextLine(ConfigContext* c, std::string* line, bool* failed) {
  int err = 0;
  // At a plain end of file err stays 0, so a false result with *failed untouched means the file
  // simply ran out.
  if (gw::NextConfigLine(c->reader, line, &err)) return true;
  if (err != 0) {
    *failed = true;
    ReadFailed(c, err);
  }
  return false;
}

bool DoAddress(ConfigContext* c, std::string_view v) {
  c->config->settings.own_address =
      gw::ParseFidoAddress(gw::LowerCase(gw::ConfigText(v)));
  return true;
}

bool DoAlias(ConfigContext* c, std::string_view v) {
  c->config->settings.alias = gw::ConfigLowerText(v);
  return true;
}

bool DoHeaderLines(ConfigContext* c, std::string_view v) {
  // SetNumberAbove changes the setting only for values above the floor: HEADERLINES 20 keeps the
  // default 40, while HEADERLINES 21 sets 21.
  gw::SetNumberAbove(v, 20, &c->config->settings.header_lines);
  return true;
}

bool DoIgnoreFirst(ConfigContext* c, std::string_view) {
  // Each IGNOREFIRST inverts the current value, so two such lines cancel, while the -I switch
  // applied earlier only sets it.
  c->config->settings.ignore_first = !c->config->settings.ignore_first;
  return true;
}

bool DoInBuffer(ConfigContext* c, std::string_view v) {
  gw::SetNumberAbove(v, 512, &c->config->settings.in_buffer);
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
  gw::SetConfigLogName(v, c->log);
  return true;
}

bool DoMaxFiles(ConfigContext* c, std::string_view v) {
  // With a floor of 0, MAXFILES 0 or a negative value keeps the default 100.
  gw::SetNumberAbove(v, 0, &c->config->settings.max_files);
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
  gw::SetNumberAbove(v, 512, &c->config->settings.out_buffer);
  return true;
}

bool DoPkText(ConfigContext* c, std::string_view v) {
  // A bare PKTEXT gives an empty extension; otherwise a missing dot is prefixed and the result is
  // cut to four characters, so pkt becomes .pkt, .abcdef becomes .abc, and a value of blanks trims
  // to empty and yields just a dot.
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
  // Reads until ReadNodeLine reports the block's end line; bad lines are warned about with their
  // trimmed text and skipped, so one bad node does not stop the block.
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
  // Reached only when the file runs out before the end line, which is accepted unless the stop
  // came from a read error.
  return !failed;
}

bool IsSubscriberLine(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

bool DoNewsGroups(ConfigContext* c, std::string_view) {
  const std::string& cfg = c->config->settings.config_name;
  // Subscriber lines are matched against node names, so with no nodes every one would be
  // unresolvable; this case is fatal rather than a warning.
  if (c->config->nodes.nodes.empty()) {
    return gw::Fail(c->failure, kExitConfig,
                    "Config Err-Begin_NewsGroups before NewsNodes specified");
  }
  GroupTable& groups = c->config->groups;
  const NodeTable& nodes = c->config->nodes;
  bool has_current = false;
  size_t current_index = 0;
  gw::TableBlock table;
  // Every line up to the end line that is not a subscriber line is a group.
  table.is_entry = [](const std::string& line) {
    return !IsSubscriberLine(line);
  };
  // Reserves room for count more groups; an allocation failure becomes a fatal too-many-newsgroups
  // failure with the config exit code.
  table.allocate = [&](size_t count) {
    try {
      groups.entries.reserve(groups.entries.size() + count);
    } catch (const std::bad_alloc&) {
      return gw::Fail(c->failure,
                      gw::TooManyFailure(kExitConfig, host::kErrOutOfMemory,
                                         "newsgroups", cfg));
    }
    return true;
  };
  table.store = [&](const std::string& line) {
    if (IsSubscriberLine(line)) {
      // A subscriber line before any group line has no group to attach to, so it is warned about
      // and dropped.
      if (!has_current) {
        Warn(c, "Bad config file NewsGroups line (not a NewsGroup): " + line);
        return;
      }
      const std::string name = gw::LowerCase(gw::TrimBlanks(line));
      size_t i = 0;
      while (i < nodes.nodes.size() && nodes.nodes[i].name != name) ++i;
      if (i == nodes.nodes.size()) {
        Warn(c, "Bad config file NewsGroups line (not a NewsNode): " + line);
        return;
      }
      // Node bits are one-based: the node at index 0 sets NodeBit(1), the node at index 2 sets
      // NodeBit(3).
      groups.entries[current_index].subscribers |=
          NodeBit(static_cast<int>(i) + 1);
      return;
    }
    // The group is added with nodes.every_group, and current_index takes the last entry as the one
    // just added so the following subscriber lines attach to it.
    AddGroup(gw::LowerCase(gw::TrimBlanks(line)), nodes.every_group, &groups);
    current_index = groups.entries.size() - 1;
    has_current = true;
  };
  int err = 0;
  switch (gw::ReadTableBlock(c->reader, table, &err)) {
    case gw::TableBlockResult::kRead:
      return true;
    case gw::TableBlockResult::kReadError:
      return ReadFailed(c, err);
    // allocate has already filled the failure, so only false is returned.
    case gw::TableBlockResult::kNotAllocated:
      break;
  }
  return false;
}

using Keyword = gw::ConfigKeyword<ConfigContext>;
using ValueKind = gw::ConfigValueKind;

// Names match regardless of case, as quiet and outbuffer in the tests show; kFlag entries accept a
// bare keyword and ignore trailing text, and kBlock entries hand the following lines to their
// handler.
constexpr Keyword kKeywords[] = {
    {"ADDRESS", ValueKind::kValue, DoAddress},
    {"ALIAS", ValueKind::kValue, DoAlias},
    {"HEADERLINES", ValueKind::kValue, DoHeaderLines},
    {"IGNOREFIRST", ValueKind::kFlag, DoIgnoreFirst},
    {"INBUFFER", ValueKind::kValue, DoInBuffer},
    {"INFILES", ValueKind::kValue, DoInFiles},
    {"KILLCR", ValueKind::kFlag, DoKillCr},
    {"LOGFILE", ValueKind::kValue, DoLogFile},
    {"MAXFILES", ValueKind::kValue, DoMaxFiles},
    {"MONTHSTRING", ValueKind::kValue, DoMonthString},
    {"NOZONES", ValueKind::kFlag, DoNoZones},
    {"OUTBOUND", ValueKind::kValue, DoOutbound},
    {"OUTBUFFER", ValueKind::kValue, DoOutBuffer},
    // PKTEXT alone on its line means "no extension", so it is a flag here
    // as far as the missing-value check goes.
    {"PKTEXT", ValueKind::kFlag, DoPkText},
    {"QUIET", ValueKind::kFlag, DoQuiet},
    {"BEGIN_NEWSNODES", ValueKind::kBlock, DoNewsNodes},
    {"BEGIN_NEWSGROUPS", ValueKind::kBlock, DoNewsGroups},
};

}  // namespace

bool ReadProcessorConfig(gw::ConfigReader* reader, gw::GatewayLog* log,
                         ProcessorConfig* config, gw::Failure* failure) {
  ConfigContext c{reader, log, config, failure};
  gw::KeywordReading reading;
  reading.reader = reader;
  reading.log = log;
  reading.config_name = config->settings.config_name;
  int err = 0;
  // On false, a nonzero err means the reader itself failed; otherwise a handler has already filled
  // *failure.
  if (!gw::ReadKeywordLines(&reading, kKeywords, &c, &err)) {
    if (err != 0) ReadFailed(&c, err);
    return false;
  }
  // Sorting waits until the whole file is read, so the group indices held while storing
  // subscribers stay valid.
  SortGroups(&config->groups);
  return true;
}

}  // namespace pallamar
