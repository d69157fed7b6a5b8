/*
 * Checks the errno mapping case by case, including the default, and that a hook chooses both the
 * operation and the path it fails.
 */
#include "common/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace host {
namespace {

TEST(HostErrorsTest, ErrnoMapping) {
  struct {
    int e;
    int err;
  } cases[] = {
      {ENOENT, kErrFileNotFound},
      {ENOTDIR, kErrPathNotFound},
      {ENOSPC, kErrDiskFull},
      {EDQUOT, kErrDiskFull},
      {EFBIG, kErrDiskFull},
      {EACCES, kErrPermissionDenied},
      {EROFS, kErrPermissionDenied},
      {EMFILE, kErrTooManyFiles},
      {EIO, kErrDeviceIo},
      {ENAMETOOLONG, kErrBadFileName},
      {EEXIST, kErrFileExists},
      {ENOMEM, kErrOutOfMemory},
      {ENXIO, kErrDeviceUnavailable},
      {ELOOP, kErrPathAccess},
  };
  // ELOOP appears in no case of the switch, so it checks the default number.
  for (const auto& c : cases) {
    EXPECT_EQ(c.err, ErrorFromErrno(c.e)) << c.e;
  }
}

TEST(HostErrorsTest, FaultHookChoosesOperationAndNumber) {
  EXPECT_EQ(0, internal::InjectedFault(Op::kRead, "a"));
  // A lambda without captures converts to the FaultHook function pointer.
  SetFaultHook([](Op op, std::string_view path) {
    return op == Op::kWrite && path == "b" ? 61 : 0;
  });
  EXPECT_EQ(0, internal::InjectedFault(Op::kRead, "b"));
  EXPECT_EQ(0, internal::InjectedFault(Op::kWrite, "a"));
  EXPECT_EQ(61, internal::InjectedFault(Op::kWrite, "b"));
  // Clearing the hook makes every query give 0 again.
  SetFaultHook(nullptr);
  EXPECT_EQ(0, internal::InjectedFault(Op::kWrite, "b"));
}

}  // namespace
}  // namespace host
