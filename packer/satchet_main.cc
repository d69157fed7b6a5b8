// Satchet, the batch packer: renames each per-node outbound batch to a
// unique .PKU name, has the user's compressor add it to the node's mail
// archive, and attaches the archive to the node for the FidoNet mailer.
#include <string>

#include "common/command_listing.h"
#include "common/file_list.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/program_help.h"
#include "common/run_lock.h"
#include "packer/pack_batch.h"
#include "packer/packer_settings.h"

namespace {

// Satchet's fatal end: the error (followed by the usage text when asked
// for), exit code 1, the closing sequence.
[[noreturn]] void Fail(gw::GatewayLog* log, std::string_view message,
                       bool with_usage = false) {
  gw::ReportError(log, message);
  if (with_usage) gw::WriteUsage(satchet::kHelp);
  log->exit_code = satchet::kExitCommandLine;
  gw::EndProgram(log);
}

void WriteBanner() {
  host::ConsoleLine();
  host::ConsoleLine();
  host::ConsoleLine(
      "Satchet batched newsgroup packer for use with Pallamar - Version " +
      std::string(satchet::kVersion));
  host::ConsoleLine(
      "Renames *.UUT files to *.PKU and adds them to outbound mail archives");
  host::ConsoleLine("Part of the Pallamar FidoNet/Usenet news gateway");
  host::ConsoleLine();
}

}  // namespace

int main(int argc, char** argv) {
  gw::AnswerHelpOrVersion(argc, argv, satchet::kHelp);
  gw::GatewayLog log;
  log.program_tag = std::string(satchet::kProgramTag);
  log.version = std::string(satchet::kVersion);
  WriteBanner();

  satchet::PackerSettings s;
  std::string failure;
  const std::string tail = host::CommandTail(argc, argv);
  switch (satchet::ReadSettings(&log, tail, &s, &failure)) {
    case satchet::SettingsResult::kRead:
      break;
    case satchet::SettingsResult::kBadMonthString:
      gw::LeaveProgram(satchet::kExitCommandLine);
    case satchet::SettingsResult::kFailed:
      // Started without arguments: how to call it, after what is missing.
      Fail(&log, failure, /*with_usage=*/tail.empty());
  }
  gw::Failure lock_failure;
  if (!gw::HoldRunLock("Satchet", s.outbound_dir, satchet::kExitAlreadyRunning,
                       satchet::kExitCommandLine, &lock_failure)) {
    gw::FatalError(&log, lock_failure.exit_code, lock_failure.message);
  }

  const gw::FileList batches =
      gw::ListFiles(s.outbound_dir + s.batch_mask, gw::ListOrder::kByName);
  switch (gw::TellCommandListing(&log, batches,
                                 "Nothing to pack in " + s.outbound_dir)) {
    case gw::CommandListing::kBadPath:
      gw::HintUnmappedDrive(s.outbound_dir);
      log.exit_code = satchet::kExitCommandLine;
      gw::EndProgram(&log);
    case gw::CommandListing::kNothingFound:
      gw::EndProgram(&log);
    case gw::CommandListing::kSearchError:
      log.exit_code = satchet::kExitSearchError;
      break;
    case gw::CommandListing::kListed:
      break;
  }

  std::string previous;
  for (const std::string& name : batches.names) {
    if (!satchet::PackBatch(&log, s, name, &previous)) gw::EndProgram(&log);
  }
  gw::FinishProgram(&log);
}
