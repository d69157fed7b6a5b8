// Satchet, the batch packer: renames each per-node outbound batch to a
// unique .PKU name, has the user's compressor add it to the node's mail
// archive, and attaches the archive to the node for the FidoNet mailer.
#include <climits>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/dates.h"
#include "common/file_list.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/text.h"
#include "packer/archive_choice.h"
#include "packer/busy_flag.h"
#include "packer/file_attach.h"
#include "packer/packer_names.h"
#include "packer/packer_settings.h"

namespace {

using satchet::PackerSettings;

// Only names that carry an archive sequence code are a node's archives.
bool IsArchiveName(std::string_view name) {
  return satchet::ArchiveSequence(name) >= 0;
}

// Satchet's fatal end: the error, exit code 1, the closing sequence.
[[noreturn]] void Fail(gw::GatewayLog* log, std::string_view message) {
  gw::ReportError(log, message);
  log->exit_code = 1;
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

enum class SettingsResult {
  kRead,
  kBadMonthString,  // told on the console; the run leaves no trace in a log
  kFailed,          // *failure says why; the run ends through Fail
};

// Reads the switches in their fixed order, stopping at the first bad one.
SettingsResult ReadSettings(gw::GatewayLog* log, const std::string& tail,
                            PackerSettings* s, std::string* failure) {
  s->month_string = gw::FindSwitch(tail, 'S', gw::kDefaultMonthString);
  if (!gw::IsMonthString(s->month_string, /*spaces_allowed=*/true)) {
    host::ConsoleLine();
    host::ConsoleLine(
        "Invalid length for -s parameter (month string) - must be 36 "
        "characters!");
    host::ConsoleLine();
    return SettingsResult::kBadMonthString;
  }
  log->month_string = s->month_string;

  s->log_name = gw::FindSwitch(tail, 'L', "NUL");
  gw::SetLogName(log, s->log_name);

  s->batch_mask = gw::FindSwitch(tail, 'F', satchet::kDefaultBatchMask);

  s->netmail_dir = satchet::DirectorySwitch(tail, 'M');
  if (!s->netmail_dir.empty()) {
    // The null device exists in every existing directory.
    host::File probe;
    int err = 0;
    if (host::Open(s->netmail_dir + "NUL", host::OpenMode::kRead, &probe,
                   &err)) {
      host::Close(&probe, &err);
    } else if (err == host::kErrPathNotFound) {
      *failure = "Bad netmail directory given on command line";
      return SettingsResult::kFailed;
    }
  }

  s->outbound_dir = satchet::DirectorySwitch(tail, 'O');
  if (s->outbound_dir.empty()) {
    *failure = "Outbound directory not given on command line";
    return SettingsResult::kFailed;
  }
  std::string program = gw::FindSwitch(tail, 'P', "");
  if (program.empty()) {
    *failure = "Compression program not given on command line";
    return SettingsResult::kFailed;
  }
  s->compressor = gw::CompressorCommand(program);
  std::string address = gw::FindSwitch(tail, 'A', "");
  if (address.empty()) {
    *failure = "Net/Node address not given on command line";
    return SettingsResult::kFailed;
  }
  if (!satchet::ParseNetNode(address, &s->own_net, &s->own_node)) {
    *failure = "Invalid Net/Node Address in Command line!";
    return SettingsResult::kFailed;
  }
  return SettingsResult::kRead;
}

// A fresh .PKU name, never the same as the previous one of this run nor
// the name of a file already in the outbound directory (a batch left behind
// by an earlier run that got its name in the same hundredth of a second).
std::string NewPackedName(const std::string& out, const std::string& previous) {
  for (;;) {
    host::LocalTime now = host::Now();
    int32_t centiseconds = now.hour * 360000 + now.minute * 6000 +
                           now.second * 100 + now.hundredths;
    std::string name = satchet::PackedName(centiseconds, now.day, now.month);
    if (name != previous && host::FileMissing(out + name)) return name;
  }
}

// Packs one batch while holding its node's busy flag.  Returns false when
// the run must end, reported and with the exit code set: the compressor
// failed (the batch has been given its old name back), or a directory has
// gone missing.
bool PackFlaggedBatch(gw::GatewayLog* log, const PackerSettings& s,
                      const std::string& name, int16_t net, int16_t node,
                      std::string* previous) {
  const std::string& out = s.outbound_dir;
  std::string packed = NewPackedName(out, *previous);
  *previous = packed;
  gw::Report(log, "+", "Renaming " + name + " to " + packed);
  int err = 0;
  if (!host::RenameFile(out + name, out + packed, &err)) {
    // Left for the next run; the batch job hears of it by the exit code.
    gw::ReportError(log, "Unable to rename file... skipping!");
    log->exit_code = satchet::kExitNotPacked;
    return true;
  }

  std::string base =
      out + satchet::ArchiveDigits(s.own_net, s.own_node, net, node);
  const gw::FileList archives = gw::ListFiles(
      base + ".*", gw::ListOrder::kByName, INT_MAX, IsArchiveName);
  if (archives.result == gw::ListResult::kNoDirectory) {
    gw::ReportError(log, "Invalid Path given in command line");
    log->exit_code = 1;
    return false;
  }
  if (archives.result == gw::ListResult::kUnexpected) {
    gw::ReportError(log, gw::UnexpectedCodeMessage(archives.code));
    log->exit_code = 2;
  }
  std::string archive = satchet::ChooseArchive(out, base, archives.names);

  gw::Report(log, "+", "Add " + packed + " to " + archive);
  host::ConsoleLine();
  host::ConsoleFlush();
  int code = host::RunProgram(s.compressor, {archive, out + packed});
  if (code == 0) {
    host::ConsoleLine();
    host::ConsoleLine();
    return satchet::AttachArchive(log, s, archive, name, net, node);
  }
  if (code < 0) {
    gw::ReportError(log,
                    "Error" + gw::DecimalText(code) + " in calling compressor");
  } else {
    gw::ReportError(log, "Compression program returned error" +
                             gw::SignPaddedDecimal(code));
  }
  gw::ReportError(log, "Renaming " + packed + " to " + name);
  if (!host::RenameFile(out + packed, out + name, &err)) {
    gw::ReportError(log, "Unable to rename " + packed + " back to " + name);
  }
  log->exit_code = 3;
  return false;
}

// Takes the busy flag of the batch's node; false (reported) when the node
// is left for the next run.
bool TakeNode(gw::GatewayLog* log, const std::string& flag,
              const std::string& name) {
  int err = 0;
  switch (satchet::TakeBusyFlag(flag, &err)) {
    case satchet::BusyResult::kTaken:
      return true;
    case satchet::BusyResult::kTakenOver:
      gw::ReportError(log, "Stale busy flag " + flag + " (over " +
                               gw::DecimalText(satchet::kStaleFlagHours) +
                               " hours old) taken over");
      return true;
    case satchet::BusyResult::kBusy:
      gw::Report(log, "+",
                 "Node busy (" + flag + "), " + name + " left for next run");
      return false;
    case satchet::BusyResult::kFailed:
      log->exit_code = satchet::kExitNotPacked;
      gw::ReportError(
          log, gw::ErrMessage(err, "Can't create busy flag " + flag + ", " +
                                       name + " left for next run"));
      return false;
  }
  return false;
}

// Packs one batch unless its node is busy.  Returns false when the run must
// end.
bool PackBatch(gw::GatewayLog* log, const PackerSettings& s,
               const std::string& name, std::string* previous) {
  int16_t net = 0;
  int16_t node = 0;
  if (!satchet::ParseBatchName(name, &net, &node)) {
    gw::ReportError(log, "Not a batch file name: " + name + "... skipping!");
    return true;
  }
  std::string flag = satchet::BusyFlagName(s.outbound_dir, name);
  if (!TakeNode(log, flag, name)) return true;
  bool go_on = PackFlaggedBatch(log, s, name, net, node, previous);
  satchet::ReleaseBusyFlag(flag);
  return go_on;
}

}  // namespace

int main(int argc, char** argv) {
  gw::GatewayLog log;
  log.program_tag = std::string(satchet::kProgramTag);
  log.version = std::string(satchet::kVersion);
  WriteBanner();

  PackerSettings s;
  std::string failure;
  switch (ReadSettings(&log, host::CommandTail(argc, argv), &s, &failure)) {
    case SettingsResult::kRead:
      break;
    case SettingsResult::kBadMonthString:
      gw::LeaveProgram(1);
    case SettingsResult::kFailed:
      Fail(&log, failure);
  }

  const gw::FileList batches =
      gw::ListFiles(s.outbound_dir + s.batch_mask, gw::ListOrder::kByName);
  if (batches.result == gw::ListResult::kNoDirectory) {
    Fail(&log, "Invalid Path given in command line");
  }
  if (batches.result == gw::ListResult::kNothingFound) {
    gw::Report(&log, "#", "Nothing to pack in " + s.outbound_dir);
    log.exit_code = 0;
    gw::EndProgram(&log);
  }
  if (batches.result == gw::ListResult::kUnexpected) {
    gw::ReportError(&log, gw::UnexpectedCodeMessage(batches.code));
    log.exit_code = 2;
  }

  std::string previous;
  for (const std::string& name : batches.names) {
    if (!PackBatch(&log, s, name, &previous)) gw::EndProgram(&log);
  }
  gw::FinishProgram(&log);
}
