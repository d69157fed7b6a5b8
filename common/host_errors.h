// Error numbers of the host layer and its fault seam.
//
// Every host operation that fails gives back one of the run-time error
// numbers that the programs print in their "(Err =" messages: 53 file not
// found, 76 path not found, 61 disk full, 70 permission denied, 67 too many
// files, 57 device I/O error, 64 bad file name, 75 path or file access
// error, 62 input past end, 58 file already exists (a rename never replaces
// another file).  ErrorFromErrno maps the operating system's errno values
// onto them.
//
// The fault seam lets a test make an open, read, write, rename or delete
// fail with a chosen number, where permissions cannot (the tests run as
// root).
#ifndef COMMON_HOST_ERRORS_H_
#define COMMON_HOST_ERRORS_H_

#include <string_view>

namespace host {

enum : int {
  kErrIllegalFunction = 5,
  kErrOutOfMemory = 7,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrFileExists = 58,
  kErrDiskFull = 61,
  kErrPastEnd = 62,
  kErrBadFileName = 64,
  kErrTooManyFiles = 67,
  kErrDeviceUnavailable = 68,
  kErrPermissionDenied = 70,
  kErrPathAccess = 75,
  kErrPathNotFound = 76,
};

// Maps an errno value onto a run-time error number.
int ErrorFromErrno(int e);

// Operations that the fault hook can make fail.
enum class Op { kOpen, kRead, kWrite, kRename, kDelete, kSync };
// Called before each operation with the path as the user gave it; a non-zero
// return makes the operation fail with that error number.
using FaultHook = int (*)(Op op, std::string_view path);
void SetFaultHook(FaultHook hook);

namespace internal {
// The error number the fault hook asks for on `op` over `path`, 0 for none.
int InjectedFault(Op op, std::string_view path);
}  // namespace internal

}  // namespace host

#endif  // COMMON_HOST_ERRORS_H_
