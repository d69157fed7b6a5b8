/*
 * Checks that both warnings reach the console, each after an empty line, and reach the log flagged
 * "!" after its begin line, and that only an empty value counts as missing.
 */
#include "common/config_warning.h"

#include <gtest/gtest.h>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::MaskLogDates;
using testing_support::ReadFile;
using testing_support::TempDir;

TEST(ConfigWarningTest, ConsoleAndLog) {
  TempDir t;
  GatewayLog log;
  log.program_tag = "QUELLIN";
  log.version = "0.83";
  testing::internal::CaptureStdout();
  // Dates in the log are masked before the comparison below, so the expected text does not depend
  // on the clock.
  SetLogName(&log, t / "x.log");
  WarnUnrecognized(&log, "Q.Cfg", "FOO bar");
  WarnMissingValue(&log, "Q.Cfg", "ALIAS");
  // Flushes buffered console output before the capture is read, so both warnings are part of the
  // comparison.
  host::ConsoleFlush();
  EXPECT_EQ(
      "\r\nUnrecognized statement in Q.Cfg: FOO bar\r\n"
      "\r\nMissing value in Q.Cfg: ALIAS\r\n",
      testing::internal::GetCapturedStdout());
  EXPECT_EQ(
      "+ DD MMM HH:MM:SS QUELLIN Begin version 0.83\r\n"
      "! DD MMM HH:MM:SS QUELLIN Unrecognized statement in Q.Cfg: FOO bar\r\n"
      "! DD MMM HH:MM:SS QUELLIN Missing value in Q.Cfg: ALIAS\r\n",
      MaskLogDates(ReadFile(t / "x.log")));
  EXPECT_TRUE(MissingValue(""));
  EXPECT_FALSE(MissingValue(" "));
}

}  // namespace
}  // namespace gw
