// Hedrel: adds or removes the "#! cunbatch" line of every batch file that
// matches the -f mask, oldest first, optionally running a compression
// program over each file.
#include <string>
#include <vector>

#include "batchheader/header_tool.h"
#include "common/command_listing.h"
#include "common/file_list.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/program_help.h"
#include "common/run_lock.h"
#include "common/text.h"

namespace {

// Treats the listed files in turn; false when the run must stop at once.
bool TreatFiles(const hedrel::HeaderToolSettings& settings,
                const std::vector<std::string>& names, int* exit_code) {
  for (const std::string& name : names) {
    // A copy left behind by an interrupted earlier run is not a batch.
    if (hedrel::IsTempName(name)) continue;
    if (hedrel::TreatFile(settings, name, host::FreeSpace, exit_code) ==
        hedrel::FileOutcome::kAbort) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gw::AnswerHelpOrVersion(argc, argv, hedrel::kHelp);
  // Hedrel reports on the console only: its log is the null device.
  gw::GatewayLog log;
  log.keeps_log = false;
  host::ConsoleLine("Hedrel version " + std::string(hedrel::kVersion) +
                    " for use with Pallamar");
  host::ConsoleLine();

  hedrel::HeaderToolSettings settings;
  if (!hedrel::ReadSwitches(host::CommandTail(argc, argv), &settings)) {
    gw::WriteUsage(hedrel::kHelp);
    log.exit_code = hedrel::kExitUsage;
    gw::EndProgram(&log);
  }
  gw::Failure lock_failure;
  if (!gw::HoldRunLock("Hedrel", settings.dir_prefix,
                       hedrel::kExitAlreadyRunning, hedrel::kExitUnexpected,
                       &lock_failure)) {
    gw::FatalError(&log, lock_failure.exit_code, lock_failure.message);
  }

  const gw::FileList list = gw::ListFiles(
      settings.file_mask, gw::ListOrder::kOldestFirst, hedrel::kMaxFiles);
  switch (gw::TellCommandListing(
      &log, list,
      "No files matching pattern found in " + settings.dir_prefix)) {
    case gw::CommandListing::kBadPath:
      gw::HintUnmappedDrive(settings.file_mask);
      log.exit_code = hedrel::kExitUsage;
      gw::EndProgram(&log);
    case gw::CommandListing::kNothingFound:
      gw::EndProgram(&log);
    case gw::CommandListing::kSearchError:
      log.exit_code = hedrel::kExitUnexpected;
      break;
    case gw::CommandListing::kListed:
      break;
  }

  int exit_code = log.exit_code;
  const bool done = TreatFiles(settings, list.names, &exit_code);
  log.exit_code = static_cast<int16_t>(exit_code);
  if (!done) gw::EndProgram(&log);
  gw::FinishProgram(&log);
}
