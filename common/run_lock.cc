#include "common/run_lock.h"

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/text.h"

namespace gw {

namespace {

// Open for the rest of the run; closed (and so unlocked) by the closing
// sequence or by the end of the process.
host::File& LockFile() {
  static auto* file = new host::File();
  return *file;
}

// Opens the lock file, creating it when missing; one that may not be
// written is opened for reading, which is all a lock needs.
bool OpenLockFile(std::string_view path, host::File* f, int* err) {
  if (host::Open(path, host::OpenMode::kWrite, f, err)) return true;
  if (*err != host::kErrPermissionDenied) return false;
  int read_err = 0;
  return host::Open(path, host::OpenMode::kRead, f, &read_err);
}

}  // namespace

std::string RunLockPath(std::string_view dir, std::string_view program) {
  return std::string(dir) + "." + LowerCase(program) + ".lock";
}

std::string DirectoryOf(std::string_view file_path) {
  std::string dir = host::DirectoryPart(file_path);
  if (dir.empty() && file_path.size() >= 2 && file_path[1] == ':' &&
      IsAsciiLetter(file_path[0])) {
    dir = file_path.substr(0, 2);
  }
  return dir;
}

bool HoldRunLock(std::string_view program, std::string_view dir, int busy_code,
                 int failed_code, Failure* failure) {
  const std::string lock_path = RunLockPath(dir, program);
  host::File& f = LockFile();
  int err = 0;
  if (!OpenLockFile(lock_path, &f, &err)) {
    if (err == host::kErrPathNotFound) return true;
    return Fail(failure, failed_code,
                ErrMessage(err, "Can't lock " + lock_path));
  }
  switch (host::LockExclusive(&f, &err)) {
    case host::LockResult::kLocked:
      return true;
    case host::LockResult::kBusy:
      return Fail(failure, busy_code,
                  std::string(program) + " is already running");
    case host::LockResult::kFailed:
      break;
  }
  return Fail(failure, failed_code, ErrMessage(err, "Can't lock " + lock_path));
}

}  // namespace gw
