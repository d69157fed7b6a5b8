#include "packer/pack_batch.h"

#include <climits>

#include "common/file_list.h"
#include "common/host.h"
#include "common/text.h"
#include "packer/archive_choice.h"
#include "packer/busy_flag.h"
#include "packer/file_attach.h"
#include "packer/packer_names.h"

namespace satchet {

namespace {

// Only names that carry an archive sequence code are a node's archives.
bool IsArchiveName(std::string_view name) { return ArchiveSequence(name) >= 0; }

// A fresh .PKU name, never the same as the previous one of this run nor
// the name of a file already in the outbound directory (a batch left behind
// by an earlier run that got its name in the same hundredth of a second).
std::string NewPackedName(const std::string& out, const std::string& previous) {
  for (;;) {
    host::LocalTime now = host::Now();
    int32_t centiseconds = now.hour * 360000 + now.minute * 6000 +
                           now.second * 100 + now.hundredths;
    std::string name = PackedName(centiseconds, now.day, now.month);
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
    log->exit_code = kExitNotPacked;
    return true;
  }

  std::string base = out + ArchiveDigits(s.own_net, s.own_node, net, node);
  const gw::FileList archives = gw::ListFiles(
      base + ".*", gw::ListOrder::kByName, INT_MAX, IsArchiveName);
  if (!GoOnAfterListing(log, archives)) return false;
  std::string archive = ChooseArchive(out, base, archives.names);

  gw::Report(log, "+", "Add " + packed + " to " + archive);
  host::ConsoleLine();
  host::ConsoleFlush();
  int code = host::RunProgram(s.compressor, {archive, out + packed});
  if (code == 0) {
    host::ConsoleLine();
    host::ConsoleLine();
    return AttachArchive(log, s, archive, name, net, node);
  }
  if (code < 0) {
    gw::ReportError(log,
                    "Error" + gw::DecimalText(code) + " in calling compressor");
    gw::HintUnmappedDrive(s.compressor);
  } else {
    gw::ReportError(log, "Compression program returned error" +
                             gw::SignPaddedDecimal(code));
  }
  gw::ReportError(log, "Renaming " + packed + " to " + name);
  if (!host::RenameFile(out + packed, out + name, &err)) {
    gw::ReportError(log, "Unable to rename " + packed + " back to " + name);
  }
  log->exit_code = kExitCompressor;
  return false;
}

// Takes the busy flag of the batch's node; false (reported) when the node
// is left for the next run.
bool TakeNode(gw::GatewayLog* log, const std::string& flag,
              const std::string& name) {
  int err = 0;
  switch (TakeBusyFlag(flag, &err)) {
    case BusyResult::kTaken:
      return true;
    case BusyResult::kTakenOver:
      gw::ReportError(log, "Stale busy flag " + flag + " (over " +
                               gw::DecimalText(kStaleFlagHours) +
                               " hours old) taken over");
      return true;
    case BusyResult::kBusy:
      gw::Report(log, "+",
                 "Node busy (" + flag + "), " + name + " left for next run");
      return false;
    case BusyResult::kFailed:
      log->exit_code = kExitNotPacked;
      gw::ReportError(
          log, gw::ErrMessage(err, "Can't create busy flag " + flag + ", " +
                                       name + " left for next run"));
      return false;
  }
  return false;
}

}  // namespace

bool PackBatch(gw::GatewayLog* log, const PackerSettings& s,
               const std::string& name, std::string* previous) {
  int16_t net = 0;
  int16_t node = 0;
  if (!ParseBatchName(name, &net, &node)) {
    gw::ReportError(log, "Not a batch file name: " + name + "... skipping!");
    return true;
  }
  std::string flag = BusyFlagName(s.outbound_dir, name);
  if (!TakeNode(log, flag, name)) return true;
  bool go_on = PackFlaggedBatch(log, s, name, net, node, previous);
  ReleaseBusyFlag(flag);
  return go_on;
}

}  // namespace satchet
