/*
 * Maps errno values onto the run-time error numbers and holds the single process-wide fault hook
 * that InjectedFault consults.
 */
#include "common/host_errors.h"

#include <cerrno>

namespace host {

namespace {
// Null means no faults; SetFaultHook replaces it.
FaultHook g_fault_hook = nullptr;
}  // namespace

void SetFaultHook(FaultHook hook) { g_fault_hook = hook; }

namespace internal {
int InjectedFault(Op op, std::string_view path) {
  return g_fault_hook == nullptr ? 0 : g_fault_hook(op, path);
}
}  // namespace internal

int ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kErrPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EIO:
      return kErrDeviceIo;
    case ENAMETOOLONG:
      return kErrBadFileName;
    case EEXIST:
      return kErrFileExists;
    case ENOMEM:
      return kErrOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kErrDeviceUnavailable;
    // Any errno not listed above, such as ELOOP, becomes 75, the general path or file access
    // error.
    default:
      return kErrPathAccess;
  }
}

}  // namespace host
