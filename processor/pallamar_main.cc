// pallamar: the newsgroup processor.  Reads the inbound rnews batches,
// oldest first, and appends every article to the outbound batch of each
// downlink that takes one of its newsgroups; deletes each inbound batch
// when it is done.
#include <memory>
#include <string>
#include <vector>

#include "common/config_keywords.h"
#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/inbound_files.h"
#include "common/news_batch.h"
#include "common/run_lock.h"
#include "common/text.h"
#include "processor/inbound_file.h"
#include "processor/processor_config.h"
#include "processor/processor_settings.h"

namespace {

using pallamar::ProcessorConfig;

void WriteBanner() {
  host::ConsoleLine();
  host::ConsoleLine();
  host::ConsoleLine("Pallamar Newsgroup Processor version " +
                    std::string(pallamar::kVersion));
  host::ConsoleLine("Routes rnews batches to FidoNet downlinks.");
  host::ConsoleLine("Linux edition of the gateway suite.");
  host::ConsoleLine();
}

// Pallamar goes on without an alias, but its Path lines then stay as they
// came.
void WarnIfNoAlias(gw::GatewayLog* log, const pallamar::ProcessorSettings& s) {
  if (!s.alias.empty()) return;
  host::ConsoleLine();
  gw::ReportError(log, "No ALIAS in " + s.config_name +
                           " - Path lines are passed on unchanged");
}

}  // namespace

int main(int argc, char** argv) {
  gw::AnswerHelpOrVersion(argc, argv, pallamar::kHelp);
  gw::GatewayLog log;
  log.program_tag = std::string(pallamar::kProgramTag);
  log.version = std::string(pallamar::kVersion);

  // The tables live for the whole run; the outbound files must stay in
  // place until the end sequence closes them.
  static ProcessorConfig config;
  static gw::ArticleReader reader;
  static pallamar::OutboundSet outbound;
  pallamar::ProcessorSettings& s = config.settings;

  WriteBanner();
  pallamar::ApplyCommandLine(host::CommandTail(argc, argv), &s);

  gw::ConfigReader cfg;
  int err = 0;
  if (!gw::OpenConfig(s.config_name, &cfg, &err)) {
    gw::EndConfigNotOpened(&log, pallamar::kExitConfig,
                           gw::ErrMessageSpaceAfterNumber(
                               err, "Unable to open configuration file " +
                                        s.config_name + " - no action taken!"));
  }
  gw::Failure config_failure;
  if (!pallamar::ReadProcessorConfig(&cfg, &log, &config, &config_failure)) {
    gw::FatalError(&log, config_failure.exit_code, config_failure.message);
  }
  gw::CloseConfig(&cfg);
  log.quiet = !s.verbose;
  gw::Failure lock_failure;
  if (!gw::HoldRunLock("Pallamar", gw::DirectoryOf(s.config_name),
                       pallamar::kExitAlreadyRunning, pallamar::kExitConfig,
                       &lock_failure)) {
    gw::FatalError(&log, lock_failure.exit_code, lock_failure.message);
  }

  WarnIfNoAlias(&log, s);

  gw::InboundFiles inbound;
  switch (gw::ListInboundFiles(&log, s.in_files, s.max_files, &inbound)) {
    case gw::InboundListing::kBadPattern:
      log.exit_code = pallamar::kExitBadFilespec;
      gw::EndProgram(&log);
    case gw::InboundListing::kNothingFound:
      log.exit_code = pallamar::kExitNothingToDo;
      gw::EndProgram(&log);
    case gw::InboundListing::kSearchError:
      log.exit_code = pallamar::kExitSearchError;
      break;
    case gw::InboundListing::kListed:
      break;
  }

  pallamar::InboundRun run;
  pallamar::PrepareRun(&config, &log, &reader, &outbound, &run);
  for (const std::string& name : inbound.names) {
    gw::Failure failure;
    if (!pallamar::ProcessInboundFile(&run, inbound.directory, name,
                                      &failure)) {
      gw::FatalError(&log, failure.exit_code, failure.message);
    }
  }
  gw::FinishProgram(&log);
}
