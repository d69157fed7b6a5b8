/*
 * Creates a node's busy flag exclusively and registers it for deletion at exit. An existing flag
 * is judged by its age, and one past the stale limit is deleted and created again. ReleaseBusyFlag
 * both deletes the flag and cancels the exit registration.
 */
#include "packer/busy_flag.h"

#include <cstdint>

#include "common/host.h"
#include "common/text.h"

namespace satchet {
namespace {

// 12 hours gives 43200 seconds, computed in 64 bits.
constexpr int64_t kStaleSeconds = int64_t{kStaleFlagHours} * 3600;

bool Create(const std::string& flag, int* err) {
  host::File f;
  if (!host::Open(flag, host::OpenMode::kCreateNew, &f, err)) return false;
  host::DeleteAtExit(flag);
  if (host::Close(&f, err)) return true;
  // Close failed after the flag was made: ReleaseBusyFlag removes it and cancels the at-exit
  // deletion.
  ReleaseBusyFlag(flag);
  return false;
}

}  // namespace

std::string BusyFlagName(std::string_view outbound_dir,
                         std::string_view batch_name) {
  return std::string(outbound_dir) + gw::LowerCase(batch_name.substr(0, 8)) +
         ".bsy";
}

BusyResult TakeBusyFlag(const std::string& flag, int* err) {
  if (Create(flag, err)) return BusyResult::kTaken;
  if (*err != host::kErrFileExists) return BusyResult::kFailed;
  int64_t age = 0;
  // An unreadable age counts as busy, and a flag exactly 43200 seconds old is still fresh.
  if (!host::FileAgeSeconds(flag, &age) || age <= kStaleSeconds) {
    return BusyResult::kBusy;
  }
  int ignored = 0;
  // A flag that cannot be deleted, such as a directory of that name, leaves the node busy.
  if (!host::DeleteFile(flag, &ignored)) return BusyResult::kBusy;
  // Someone who takes the node between the delete and the create wins.
  if (Create(flag, err)) return BusyResult::kTakenOver;
  return *err == host::kErrFileExists ? BusyResult::kBusy : BusyResult::kFailed;
}

void ReleaseBusyFlag(const std::string& flag) {
  int err = 0;
  host::DeleteFile(flag, &err);
  host::KeepAtExit(flag);
}

}  // namespace satchet
