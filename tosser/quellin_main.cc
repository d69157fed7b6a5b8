// quellin: the news and mail tosser.  Reads the inbound rnews batches and
// mail files, oldest first, and writes every article as a stored message
// into the message area of its newsgroups (mail into the netmail area);
// deletes each inbound file when it is done.
#include <string>
#include <vector>

#include "common/config_keywords.h"
#include "common/config_reader.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/inbound_files.h"
#include "common/news_batch.h"
#include "common/run_lock.h"
#include "common/text.h"
#include "tosser/config_file.h"
#include "tosser/inbound_file.h"
#include "tosser/message_set.h"
#include "tosser/tosser_config.h"

namespace {

void WriteBanner() {
  host::ConsoleLine();
  host::ConsoleLine();
  host::ConsoleLine(std::string(quellin::kProgramName) + " MS-DOS v" +
                    std::string(quellin::kVersion));
  host::ConsoleLine();
}

// Quellin goes on without an alias, but cannot tell duplicates then.
void WarnIfNoAlias(gw::GatewayLog* log, const quellin::TosserSettings& s) {
  if (!s.alias.empty()) return;
  gw::ConfigWarning(log, "No ALIAS in " + s.config_name +
                             " - articles are not tested for duplicates");
}

}  // namespace

int main(int argc, char** argv) {
  gw::AnswerHelpOrVersion(argc, argv, quellin::kHelp);
  gw::GatewayLog log;
  log.program_tag = std::string(quellin::kProgramTag);
  log.version = std::string(quellin::kVersion);

  // The tables and open files live for the whole run; the end sequence
  // closes what is still open.
  static quellin::TosserConfig config;
  static gw::ArticleReader reader;
  static quellin::MessageSet messages;
  static quellin::TossRun run;
  quellin::TosserSettings& s = config.settings;

  gw::SetTimeOffsetFromTZ(host::GetEnv("TZ"), &s.time_offset);
  WriteBanner();

  s.config_name =
      quellin::ConfigNameFromCommandLine(host::CommandTail(argc, argv));
  gw::ConfigReader cfg;
  int err = 0;
  if (!gw::OpenConfig(s.config_name, &cfg, &err)) {
    gw::EndConfigNotOpened(
        &log, quellin::kExitConfig,
        gw::ErrMessageSpaceAfterNumber(
            err, "Unable to open configuration file " + s.config_name));
  }
  gw::Failure config_failure;
  if (!quellin::ReadTosserConfig(&cfg, &log, &config, &config_failure)) {
    gw::FatalError(&log, config_failure.exit_code, config_failure.message);
  }
  gw::CloseConfig(&cfg);
  log.quiet = !s.verbose;
  gw::Failure lock_failure;
  if (!gw::HoldRunLock("Quellin", gw::DirectoryOf(s.config_name),
                       quellin::kExitAlreadyRunning, quellin::kExitConfig,
                       &lock_failure)) {
    gw::FatalError(&log, lock_failure.exit_code, lock_failure.message);
  }

  WarnIfNoAlias(&log, s);

  gw::InboundFiles inbound;
  switch (gw::ListInboundFiles(&log, s.in_files, s.max_files, &inbound)) {
    case gw::InboundListing::kBadPattern:
      log.exit_code = quellin::kExitBadFilespec;
      gw::EndProgram(&log);
    case gw::InboundListing::kNothingFound:
      log.exit_code = quellin::kExitNothingToDo;
      gw::EndProgram(&log);
    case gw::InboundListing::kSearchError:
      log.exit_code = quellin::kExitSearchError;
      break;
    case gw::InboundListing::kListed:
      break;
  }

  quellin::PrepareRun(&config, &log, &reader, &messages, &run);
  static quellin::MessageHistory history;
  gw::Failure history_failure;
  if (!quellin::OpenRunHistory(&run, &history, &history_failure)) {
    gw::FatalError(&log, history_failure.exit_code, history_failure.message);
  }
  for (const std::string& name : inbound.names) {
    gw::Failure failure;
    if (!quellin::TossFile(&run, inbound.directory, name, &failure)) {
      gw::FatalError(&log, failure.exit_code, failure.message);
    }
  }
  quellin::CloseHistory(&history);
  gw::FinishProgram(&log);
}
