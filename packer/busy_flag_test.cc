/*
 * Tests flag naming, then TakeBusyFlag and ReleaseBusyFlag from five starting states of a
 * temporary directory. The states are no flag, a fresh or stale upper-case flag of another
 * program, a directory in the flag's place, and a hook that fails every open.
 */
#include "packer/busy_flag.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/host.h"
#include "common/test_support.h"

namespace satchet {
namespace {

using testing_support::Exists;
using testing_support::ListDir;
using testing_support::MakeDirs;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

// Fault hook: every open fails with permission denied, other operations pass.
int FailOpen(host::Op op, std::string_view) {
  return op == host::Op::kOpen ? host::kErrPermissionDenied : 0;
}

TEST(BusyFlagTest, Name) {
  // Only the eight digits are lower-cased and the extension becomes .bsy; the directory is kept as
  // given.
  EXPECT_EQ("C:\\OUT\\00fa0005.bsy", BusyFlagName("C:\\OUT\\", "00FA0005.UUT"));
}

TEST(BusyFlagTest, TakeAndRelease) {
  enum class Before { kNone, kFresh, kStale, kDirectory, kOpenFails };
  struct Case {
    Before before;
    BusyResult result;
  };
  const Case cases[] = {
      {Before::kNone, BusyResult::kTaken},
      {Before::kFresh, BusyResult::kBusy},
      {Before::kStale, BusyResult::kTakenOver},
      {Before::kDirectory, BusyResult::kBusy},
      {Before::kOpenFails, BusyResult::kFailed},
  };
  const long long kHour = 3600;
  for (const Case& c : cases) {
    TempDir t;
    const std::string flag = t / "00fa0005.bsy";
    const std::string theirs = t / "00FA0005.BSY";
    switch (c.before) {
      case Before::kFresh:
        WriteFile(theirs, "");
        // One minute inside the stale limit, so the flag stays theirs.
        SetMTime(theirs, time(nullptr) - (kStaleFlagHours * kHour - 60));
        break;
      case Before::kStale:
        WriteFile(theirs, "");
        // One minute past the limit: it is taken over, and the listing must then hold only the
        // lower-case name.
        SetMTime(theirs, time(nullptr) - (kStaleFlagHours * kHour + 60));
        break;
      case Before::kDirectory:
        MakeDirs(flag);
        // Twice the limit, so TakeBusyFlag reaches the delete, which fails on a directory and
        // yields kBusy.
        SetMTime(flag, time(nullptr) - 2 * kStaleFlagHours * kHour);
        break;
      default:
        break;
    }
    int err = 0;
    if (c.before == Before::kOpenFails) host::SetFaultHook(FailOpen);
    BusyResult r = TakeBusyFlag(flag, &err);
    // Cleared right after the call so the listing and release below are not failed too.
    host::SetFaultHook(nullptr);
    // Case index, printed with failing expectations.
    const int line = static_cast<int>(c.before);
    EXPECT_EQ(c.result, r) << line;
    if (r == BusyResult::kFailed) {
      EXPECT_EQ(host::kErrPermissionDenied, err);
    }
    if (r == BusyResult::kTaken || r == BusyResult::kTakenOver) {
      // Ours, in lower case; a stale one in another case is gone.
      EXPECT_EQ(std::vector<std::string>{"00fa0005.bsy"}, ListDir(t.path));
      ReleaseBusyFlag(flag);
      EXPECT_TRUE(ListDir(t.path).empty()) << line;
    }
    if (c.before == Before::kFresh) {
      EXPECT_TRUE(Exists(theirs));
    }
    if (c.before == Before::kDirectory) {
      EXPECT_TRUE(Exists(flag));
    }
  }
}

}  // namespace
}  // namespace satchet
