// pallamar: the newsgroup processor.  Reads the inbound rnews batches,
// oldest first, and appends every article to the outbound batch of each
// downlink that takes one of its newsgroups; deletes each inbound batch
// when it is done.
#include <memory>
#include <string>
#include <vector>

#include "common/config_reader.h"
#include "common/inbound_files.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/news_batch.h"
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

}  // namespace

int main(int argc, char** argv) {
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
    host::ConsoleLine();
    host::ConsoleLine(
        gw::ErrMessagePrinted(err, "Unable to open configuration file " +
                                       s.config_name + " - no action taken!"));
    log.exit_code = 4;
    gw::EndProgram(&log);
  }
  pallamar::ConfigFailure config_failure;
  if (!pallamar::ReadProcessorConfig(&cfg, &log, &config, &config_failure)) {
    gw::FatalError(&log, config_failure.exit_code, config_failure.message);
  }
  gw::CloseConfig(&cfg);
  log.quiet = !s.verbose;

  if (s.alias.empty()) {
    host::ConsoleLine();
    gw::ReportError(&log, "No ALIAS in " + s.config_name +
                              " - Path lines are passed on unchanged");
  }

  if (s.in_files.empty()) {
    gw::FatalError(&log, 2, "Invalid filespec given in config file");
  }
  const std::string directory =
      s.in_files.substr(0, host::LastSeparator(s.in_files));
  const std::vector<std::string> names =
      gw::ListInboundFiles(&log, s.in_files, s.max_files);

  pallamar::InboundRun run;
  run.settings = &s;
  run.routing.alias = s.alias;
  run.routing.prefix = s.alias + "!";
  run.routing.ignore_first = s.ignore_first;
  run.routing.verbose = s.verbose;
  run.routing.nodes = &config.nodes;
  run.routing.groups = &config.groups;
  run.log = &log;
  run.reader = &reader;
  run.outbound = &outbound;
  reader.log = &log;
  reader.input.kill_cr = s.kill_cr;
  // Body lines are only passed on, so they may come in runs of whole lines.
  reader.body_runs = true;
  gw::ResetHeaderStore(&reader.headers, s.header_lines);

  for (const std::string& name : names) {
    pallamar::InboundFailure failure;
    if (!pallamar::ProcessInboundFile(&run, directory, name, &failure)) {
      gw::FatalError(&log, failure.exit_code, failure.message);
    }
  }
  gw::FinishProgram(&log);
}
