// ferrit: the echomail exporter.  Turns every new message of the configured
// FidoNet areas into a Usenet article, appended to an rnews batch or queued
// as KA9Q NOS mail, marks the message sent, copies it into the areas of the
// other newsgroups it went to, and moves each area's high-water mark.
#include <string>
#include <vector>

#include "common/config_keywords.h"
#include "common/config_reader.h"
#include "common/dates.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/run_lock.h"
#include "exporter/area_walk.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"
#include "exporter/exporter_config_reader.h"

namespace {

void WriteBanner() {
  host::ConsoleLine();
  host::ConsoleLine();
  host::ConsoleLine(ferrit::kBanner);
  host::ConsoleLine();
}

// Reads the newsgroups of the -F list file into *filter.  False when the
// file does not exist: the run then ends at once, leaving no trace.
bool ReadFilter(const std::string& list_file,
                std::vector<std::string>* filter) {
  if (list_file.empty()) return true;
  int err = 0;
  switch (ferrit::ReadListFile(list_file, filter, &err)) {
    case ferrit::ListFileResult::kMissing:
      return false;
    case ferrit::ListFileResult::kOpenFailed:
      host::ConsoleLine();
      host::ConsoleLine(gw::ErrMessage(err, "Can't open file " + list_file));
      break;
    case ferrit::ListFileResult::kRead:
      break;
  }
  return true;
}

// A log kept in the batch would put its records among the articles: such a
// configuration is refused, and the records it already wrote there are
// taken out again.
bool LogIsTheBatch(const gw::GatewayLog& log,
                   const ferrit::ExporterSettings& s) {
  host::FileStamp out, logged;
  return !s.ka9q && !gw::LogIsNull(log) && host::StampFile(s.out_file, &out) &&
         host::StampFile(log.log_name, &logged) &&
         out.device == logged.device && out.inode == logged.inode;
}

[[noreturn]] void RefuseLogInBatch(gw::GatewayLog* log,
                                   const ferrit::ExporterSettings& s) {
  int err = 0;
  if (s.log_length_before < 0) {
    host::DeleteFile(s.out_file, &err);
  } else {
    host::File f;
    if (host::Open(s.out_file, host::OpenMode::kReadWrite, &f, &err)) {
      host::Truncate(&f, s.log_length_before, &err);
    }
  }
  log->log_name = "NUL";
  gw::FatalError(log, ferrit::kExitConfig,
                 "LOGFILE and OUTFILE name the same file in " + s.config_name);
}

}  // namespace

int main(int argc, char** argv) {
  gw::AnswerHelpOrVersion(argc, argv, ferrit::kHelp);
  gw::GatewayLog log;
  log.program_tag = std::string(ferrit::kProgramTag);
  log.version = std::string(ferrit::kVersion);

  // The tables and the open output live for the whole run.
  static ferrit::ExporterConfig config;
  static ferrit::ExportRun run;
  ferrit::ExporterSettings& s = config.settings;

  WriteBanner();
  gw::SetTimeOffsetFromTZ(host::GetEnv("TZ"), &s.time_offset);
  ferrit::ApplyCommandLine(host::CommandTail(argc, argv), &s);
  std::vector<std::string> filter;
  if (!ReadFilter(s.list_file, &filter)) gw::LeaveProgram(0);

  gw::ConfigReader cfg;
  int err = 0;
  if (!gw::OpenConfig(s.config_name, &cfg, &err)) {
    gw::EndConfigNotOpened(
        &log, ferrit::kExitConfig,
        gw::ErrMessage(err,
                       "Unable to open configuration file " + s.config_name));
  }
  gw::Failure failure;
  if (!ferrit::ReadExporterConfig(&cfg, filter, &log, &config, &failure)) {
    gw::FatalError(&log, failure.exit_code, failure.message);
  }
  gw::CloseConfig(&cfg);
  gw::Failure lock_failure;
  if (!gw::HoldRunLock("Ferrit", gw::DirectoryOf(s.config_name),
                       ferrit::kExitAlreadyRunning, ferrit::kExitConfig,
                       &lock_failure)) {
    gw::FatalError(&log, lock_failure.exit_code, lock_failure.message);
  }
  std::string message;
  if (!ferrit::CompleteSettings(&s, &message)) {
    gw::FatalError(&log, ferrit::kExitConfig, message);
  }
  if (LogIsTheBatch(log, s)) RefuseLogInBatch(&log, s);
  ferrit::SortTables(&config);

  run.config = &config;
  run.log = &log;
  if (!ferrit::RunAreas(&run, &failure)) {
    gw::FatalError(&log, failure.exit_code, failure.message);
  }
  gw::EndProgram(&log);
}
