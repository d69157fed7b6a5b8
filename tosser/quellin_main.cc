// quellin: the news and mail tosser.  Reads the inbound rnews batches and
// mail files, oldest first, and writes every article as a stored message
// into the message area of its newsgroups (mail into the netmail area);
// deletes each inbound file when it is done.
#include <string>
#include <vector>

#include "common/config_reader.h"
#include "common/config_warning.h"
#include "common/dates.h"
#include "common/inbound_files.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/news_batch.h"
#include "common/text.h"
#include "tosser/config_file.h"
#include "tosser/inbound_file.h"
#include "tosser/message_set.h"
#include "tosser/tosser_config.h"

int main(int argc, char** argv) {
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
  host::ConsoleLine();
  host::ConsoleLine();
  host::ConsoleLine(std::string(quellin::kProgramName) + " MS-DOS v" +
                    std::string(quellin::kVersion));
  host::ConsoleLine();

  s.config_name =
      quellin::ConfigNameFromCommandLine(host::CommandTail(argc, argv));
  gw::ConfigReader cfg;
  int err = 0;
  if (!gw::OpenConfig(s.config_name, &cfg, &err)) {
    host::ConsoleLine();
    host::ConsoleLine(gw::ErrMessagePrinted(
        err, "Unable to open configuration file " + s.config_name));
    log.exit_code = 4;
    gw::EndProgram(&log);
  }
  quellin::ConfigFailure config_failure;
  if (!quellin::ReadTosserConfig(&cfg, &log, &config, &config_failure)) {
    gw::FatalError(&log, config_failure.exit_code, config_failure.message);
  }
  gw::CloseConfig(&cfg);
  log.quiet = !s.verbose;

  if (s.alias.empty()) {
    gw::ConfigWarning(&log, "No ALIAS in " + s.config_name +
                                " - articles are not tested for duplicates");
  }

  if (s.in_files.empty()) {
    gw::FatalError(&log, 2, "Invalid filespec given in config file");
  }
  const std::string directory =
      s.in_files.substr(0, size_t(host::LastSeparator(s.in_files)));
  const std::vector<std::string> names =
      gw::ListInboundFiles(&log, s.in_files, s.max_files);

  quellin::PrepareRun(&config, &log, &reader, &messages, &run);
  for (const std::string& name : names) {
    quellin::TossFailure failure;
    if (!quellin::TossFile(&run, directory, name, &failure)) {
      gw::FatalError(&log, failure.exit_code, failure.message);
    }
  }
  gw::FinishProgram(&log);
}
