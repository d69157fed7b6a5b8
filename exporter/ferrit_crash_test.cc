// ferrit killed at chosen moments (the crash shim of common/test_support.h)
// and run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stored_message.h"
#include "common/test_support.h"

namespace testing_support {
namespace {

// A board of one area, comp.a in msg/a, with `messages` new messages from
// 2.msg on, exported to out.bat.
void MakeBoard(const TempDir& dir, int messages) {
  MakeDirs(dir / "msg/a");
  WriteFile(dir / "Ferrit.Cfg",
            DosLines({"LOGFILE log", "ALIAS bbs", "OUTFILE out.bat",
                      "BEGIN_NEWSGROUPS", "comp.a msg/a", "END"}));
  for (int n = 2; n < 2 + messages; ++n) {
    gw::StoredMessageHeader h;
    gw::SetField(&h.from_name, "John Smith");
    gw::SetField(&h.to_name, "Fred");
    gw::SetField(&h.subject, "Note " + std::to_string(n));
    gw::SetField(&h.date_time, "05 Mar 93  14:22:05");
    std::string bytes;
    h.EncodeTo(&bytes);
    WriteFile(dir / ("msg/a/" + std::to_string(n) + ".msg"),
              bytes + "Text of " + std::to_string(n) + "\r");
  }
}

TEST(CrashShimTest, CountsTheCallsOfARunAndKillsAtTheChosenOne) {
  TempDir counted;
  MakeBoard(counted, 2);
  RunResult whole;
  const long writes =
      CountCrashPoints("ferrit", {}, counted.path, "write", {"TZ="}, &whole);
  EXPECT_EQ(whole.status, 0);
  EXPECT_FALSE(whole.killed);
  EXPECT_GT(writes, 6);  // two articles and two rewrites at least

  TempDir killed;
  MakeBoard(killed, 2);
  const RunResult r =
      RunBuiltCrashing("ferrit", {}, killed.path, {"write", writes, false});
  EXPECT_TRUE(r.killed);
  EXPECT_EQ(r.status, -1);

  TempDir spared;
  MakeBoard(spared, 2);
  const RunResult s =
      RunBuiltCrashing("ferrit", {}, spared.path, {"write", writes + 1, false});
  EXPECT_FALSE(s.killed);
  EXPECT_EQ(s.status, 0);
}

}  // namespace
}  // namespace testing_support
