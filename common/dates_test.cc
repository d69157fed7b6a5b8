/*
 * Tests the calendar arithmetic, the time-zone offsets, the month strings and the Fido and RFC
 * date parsers and writers. It uses fixed examples, a day-by-day walk over two centuries and
 * random input. Stamps are minutes counted from day number zero and built with At. Each parser
 * falls back on kNow as its clock and hands seconds back as a separate ":SS" text, which
 * MinutesToFidoDate and MinutesToRfcDate leave out and callers append. Console captures what a
 * configuration setter prints.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// 12 Dec 2026, 16:58:46, a Saturday: the clock the fallbacks read.
const host::LocalTime kNow = {2026, 12, 12, 16, 58, 46, 0, 6};

// Minutes from the start of day number zero; for example At(1993, 3, 5, 14, 2) is 728070 * 1440 +
// 842 = 1048421642, which fits in int32_t.
int32_t At(int y, int m, int d, int h, int mi) {
  return DayNumber(y, m, d) * 1440 + h * 60 + mi;
}

// kNow to the minute only: its 46 seconds come back through the seconds text, as ":46" from the
// Fido parser.
const int32_t kNowStamp = At(2026, 12, 12, 16, 58);

// Takes a plain function pointer, so the bodies are lambdas without captures and the values they
// touch are static. The flush before capturing keeps earlier buffered output out, and the flush
// inside it makes sure all of the body's output is caught.
std::string Console(void (*body)()) {
  host::ConsoleFlush();
  testing::internal::CaptureStdout();
  body();
  host::ConsoleFlush();
  return testing::internal::GetCapturedStdout();
}

TEST(DayNumberTest, Examples) {
  // 5 Mar 1993 is day 728070 and a Friday, which WeekdayOfDayNumber counts as 0; 28 Feb and 1 Mar
  // 1993 are consecutive because 1993 is no leap year.
  EXPECT_EQ(728070, DayNumber(1993, 3, 5));
  EXPECT_EQ(0, WeekdayOfDayNumber(728070));  // Friday
  EXPECT_EQ(728065, DayNumber(1993, 2, 28));
  EXPECT_EQ(728066, DayNumber(1993, 3, 1));
}

// Walks the calendar day by day from 1 Jan 1901 (a Tuesday) to 31 Dec 2099.
TEST(DayNumberTest, MatchesCalendarFrom1901To2099) {
  // Within 1901 to 2099 every year divisible by four is a leap year, so the simple rule below
  // holds; 1900 and 2100 would break it.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t expected = DayNumber(1901, 1, 1);
  // With Friday as 0, Saturday is 1, Sunday 2, Monday 3 and Tuesday 4.
  int weekday = 4;  // Tuesday, counted from Friday = 0
  for (int y = 1901; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      int days = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
      for (int d = 1; d <= days; ++d) {
        int32_t n = DayNumber(y, m, d);
        ASSERT_EQ(expected, n) << y << "-" << m << "-" << d;
        ASSERT_EQ(weekday, WeekdayOfDayNumber(n)) << y << "-" << m << "-" << d;
        int yy, mm, dd;
        DateOfDayNumber(n, &yy, &mm, &dd);
        // Packing as yyyymmdd checks all three parts at once; 1993-3-5 gives 19930305.
        ASSERT_EQ(y * 10000 + m * 100 + d, yy * 10000 + mm * 100 + dd) << n;
        ++expected;
        weekday = (weekday + 1) % 7;
      }
    }
  }
}

TEST(DayNumberTest, AnyNumberGivesAValidMonthAndDay) {
  // Includes both int32_t extremes; only the month, day and weekday ranges are checked, whatever
  // year comes back.
  for (int32_t n :
       {INT32_MIN, -1000000, -1, 0, 1, 12345, 99999999, INT32_MAX}) {
    int y, m, d;
    DateOfDayNumber(n, &y, &m, &d);
    EXPECT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= 31) << n;
    EXPECT_TRUE(WeekdayOfDayNumber(n) >= 0 && WeekdayOfDayNumber(n) < 7) << n;
  }
}

// Offsets are minutes west of GMT: EST5EDT gives 5 * 60 = 300 and CET-1 gives -60. As the cases
// show, a four-letter name, hours past 24 either way, text without digits and empty text all give
// 0, while exactly 24 hours (1440) is kept.
TEST(TimeOffsetTest, FromTZ) {
  struct {
    const char* tz;
    int16_t offset;
  } cases[] = {
      {"EST5EDT", 300},  {"PST8PDT", 480}, {"CET-1", -60}, {"NZST-12", 0},
      {"EST999", 0},     {"UTC", 0},       {"", 0},        {"XXX24", 1440},
      {"XXX-24", -1440}, {"XXX25", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.offset, TimeOffsetFromTZ(c.tz)) << c.tz;
    // Starting from 77 proves that SetTimeOffsetFromTZ writes its result even when that result is
    // 0.
    int16_t offset = 77;
    SetTimeOffsetFromTZ(c.tz, &offset);
    EXPECT_EQ(c.offset, offset) << c.tz;
  }
}

TEST(TimeOffsetTest, ConfigurationValue) {
  TempDir t;
  // Static, like the offset below, so that the captureless lambdas given to Console can reach
  // them; the log file lies in the temporary directory.
  static GatewayLog log;
  log.log_name = t / "gate.log";
  log.program_tag = "QUELLIN";
  static int16_t offset = 300;

  // A leading blank is accepted and a negative offset is kept; a good value prints nothing.
  std::string out = Console([] {
    EXPECT_TRUE(SetTimeOffset(" -300", "Quellin.Cfg", &offset, &log));
  });
  EXPECT_EQ(-300, offset);
  EXPECT_EQ("", out);

  out = Console([] {
    EXPECT_FALSE(SetTimeOffset("1500", "Quellin.Cfg", &offset, &log));
  });
  // A refused value resets the offset to 0 rather than leaving -300. It prints the message between
  // CR LF pairs and logs it with a "!" mark and the program tag; MaskLogDates hides the time of
  // writing.
  EXPECT_EQ(0, offset);
  EXPECT_EQ("\r\nInvalid Time Zone Offset in Quellin.Cfg\r\n", out);
  EXPECT_EQ(
      "! DD MMM HH:MM:SS QUELLIN Invalid Time Zone Offset in Quellin.Cfg\r\n",
      testing_support::MaskLogDates(ReadFile(log.log_name)));
}

TEST(MonthStringTest, Validation) {
  // A month string is twelve three-letter names, 36 bytes; "JanFeb", six bytes, is refused.
  EXPECT_TRUE(IsMonthString(kDefaultMonthString, false));
  EXPECT_FALSE(IsMonthString("JanFeb", false));
  std::string spaced = "Jan Feb Mar Apr May Jun Jul Aug Sep ";
  ASSERT_EQ(36u, spaced.size());
  // The same length holding spaces passes only when the second argument allows them.
  EXPECT_FALSE(IsMonthString(spaced, false));
  EXPECT_TRUE(IsMonthString(spaced, true));
}

TEST(MonthStringTest, ConfigurationValue) {
  static GatewayLog log;
  log.program_tag = "FERRIT";
  // Surrounding blanks are trimmed before the string is checked and stored in log.month_string.
  std::string out = Console([] {
    EXPECT_TRUE(SetMonthString("  JanFebMrzAprMaiJunJulAugSepOktNovDez ",
                               "Ferrit.Cfg", MonthStringWarning::kReportError,
                               &log));
  });
  EXPECT_EQ("JanFebMrzAprMaiJunJulAugSepOktNovDez", log.month_string);
  EXPECT_EQ("", out);

  out = Console([] {
    EXPECT_FALSE(SetMonthString("Jan Feb", "Ferrit.Cfg",
                                MonthStringWarning::kReportError, &log));
  });
  // The two warning kinds word the message differently: kReportError frames it with CR LF pairs,
  // while kConsoleLine prints a single line ending in CR LF.
  EXPECT_EQ("\r\nInvalid MonthString format in Ferrit.Cfg\r\n", out);
  out = Console([] {
    EXPECT_FALSE(SetMonthString("JanFeb", "Quellin.Cfg",
                                MonthStringWarning::kConsoleLine, &log));
  });
  EXPECT_EQ("Invalid format for MonthString in Quellin.Cfg\r\n", out);
  // Refused strings leave the month string set earlier in place.
  EXPECT_EQ("JanFebMrzAprMaiJunJulAugSepOktNovDez", log.month_string);
}

// Both the Fido form, with two spaces before the time, and the weekday form are read, in any
// letter case, with a trailing NUL or blank allowed. Two-digit years below 90 fall in the 2000s
// (89 gives 2089), and 90 to 99 in the 1900s. Seconds pass on only as two digits, else ":00".
// Unreadable text gives kNow's stamp and its seconds, ":46".
TEST(FidoDateTest, Parse) {
  struct {
    std::string text;
    int32_t stamp;
    const char* seconds;
  } cases[] = {
      {std::string("05 Mar 93  14:02:33\0", 20), At(1993, 3, 5, 14, 2), ":33"},
      {"05 MAR 93  14:02:33", At(1993, 3, 5, 14, 2), ":33"},
      {"05 Mar 93  14:02", At(1993, 3, 5, 14, 2), ":00"},
      {"Fri  5 Mar 93 14:02", At(1993, 3, 5, 14, 2), ":00"},
      {"FRI 25 Dec 92 09:07 ", At(1992, 12, 25, 9, 7), ":00"},
      {"01 Jan 89  00:00:00", At(2089, 1, 1, 0, 0), ":00"},
      {"05 Mar 93  14:02:3x", At(1993, 3, 5, 14, 2), ":00"},
      {"05 Mar 93  14:02: 7", At(1993, 3, 5, 14, 2), ":00"},
      {"01 Jan 90  23:59:59", At(1990, 1, 1, 23, 59), ":59"},
      {"31 Dec 99  12:00:01", At(1999, 12, 31, 12, 0), ":01"},
      {"", kNowStamp, ":46"},
      {std::string(20, ' '), kNowStamp, ":46"},
      {std::string("\0 05 Mar 93", 11), kNowStamp, ":46"},
      {"Tomorrow", kNowStamp, ":46"},
  };
  for (const auto& c : cases) {
    std::string seconds;
    EXPECT_EQ(c.stamp, FidoDateToMinutes(c.text, kNow, &seconds)) << c.text;
    EXPECT_EQ(c.seconds, seconds) << c.text;
  }
}

TEST(RfcDateTest, Parse) {
  const int32_t t1402 = At(1993, 3, 5, 14, 2);
  struct {
    const char* text;
    int32_t stamp;
    const char* seconds;
  } cases[] = {
      {"Fri, 05 Mar 93 14:02:33 -0500", At(1993, 3, 5, 19, 2), ":33"},
      {"fri, 05 mar 93 14:02:33 +0130", At(1993, 3, 5, 12, 32), ":33"},
      {"  5 Mar 1993 14:02:33 EST  ", At(1993, 3, 5, 19, 2), ":33"},
      {"5-Mar-93 9:30 PST", At(1993, 3, 5, 17, 30), ":00"},
      {"Fri 05-Mar-93 14:02:33 GMT", t1402, ":33"},
      {"5 Mar 93 14:02:33", t1402, ":00"},
      {"5 Mar 93 14:02 GMT", t1402, ":00"},
      {"5 Mar 2001 14:02 UT", At(2001, 3, 5, 14, 2), ":00"},
      // Seconds that are not two digits are not passed on.
      {"Fri, 05 Mar 93 19:02:3 0", At(1993, 3, 5, 19, 2), ":00"},
      {"05 Mar 93 19:02:+1 GMT", At(1993, 3, 5, 19, 2), ":00"},
      // Military zones.
      {"5 Mar 93 14:02 Z", t1402, ":00"},
      {"5 Mar 93 14:02 A", t1402 + 60, ":00"},
      {"5 Mar 93 14:02 I", t1402 + 540, ":00"},
      {"5 Mar 93 14:02 J", t1402, ":00"},
      {"5 Mar 93 14:02 K", t1402 + 600, ":00"},
      {"5 Mar 93 14:02 M", t1402 + 720, ":00"},
      {"5 Mar 93 14:02 N", t1402 - 60, ":00"},
      {"5 Mar 93 14:02 Y", t1402 - 720, ":00"},
      {"5 Mar 93 14:02 n (comment)", t1402 - 60, ":00"},
      // Numeric zones; four bytes or fewer count as GMT.
      {"5 Mar 93 14:02 +01", t1402, ":00"},
      {"5 Mar 93 14:02 -010", t1402, ":00"},
      {"5 Mar 93 14:02 -1000", t1402 + 600, ":00"},
      // US names.
      {"5 Mar 93 14:02 EDT", t1402 + 240, ":00"},
      {"5 Mar 93 14:02 EST", t1402 + 300, ":00"},
      {"5 Mar 93 14:02 CDT", t1402 + 300, ":00"},
      {"5 Mar 93 14:02 CST", t1402 + 360, ":00"},
      {"5 Mar 93 14:02 MDT", t1402 + 360, ":00"},
      {"5 Mar 93 14:02 MST", t1402 + 420, ":00"},
      {"5 Mar 93 14:02 PDT", t1402 + 420, ":00"},
      {"5 Mar 93 14:02 PST", t1402 + 480, ":00"},
      {"5 Mar 93 14:02:33 PST (Pacific)", t1402 + 480, ":33"},
      {"5 Mar 93 14:02 EST5EDT", t1402, ":00"},
      {"5 Mar 93 14:02 UTC", t1402, ":00"},
      {"5 Mar 93 14:02 @#!", t1402, ":00"},
      // Two-digit years either side of 90.
      {"1 Jan 89 00:00 GMT", At(2089, 1, 1, 0, 0), ":00"},
      {"1 Jan 90 00:00 GMT", At(1990, 1, 1, 0, 0), ":00"},
      // No time: the current time, and the zone is dropped.
      {"5 Mar 93 noon EST", At(1993, 3, 5, 16, 58), ":00"},
      // Unreadable: the current date and time, no zone.
      {"5 Mar 1989 14:02 GMT", kNowStamp, ":00"},
      {"5 Mar 4001 14:02 GMT", kNowStamp, ":00"},
      {"5 Mar 93", kNowStamp, ":00"},
      {"32 Mar 93 14:02 GMT", kNowStamp, ":00"},
      {"0 Mar 93 14:02 GMT", kNowStamp, ":00"},
      {"5 Foo 93 14:02 EST", kNowStamp, ":00"},
      {"Yesterday", kNowStamp, ":00"},
      {"", kNowStamp, ":00"},
  };
  // A time that is not read takes kNow's hour and minute on the text's date and drops the zone, so
  // noon EST gives 16:58, not 21:58. Four-digit years 1989 or 4001, day 0 or 32, an unknown month,
  // text stopping after the year and any other unreadable text give kNow's stamp. In these cases
  // the seconds are ":00", unlike the Fido parser's ":46".
  for (const auto& c : cases) {
    std::string seconds;
    EXPECT_EQ(c.stamp, RfcDateToMinutes(c.text, kNow, &seconds)) << c.text;
    EXPECT_EQ(c.seconds, seconds) << c.text;
  }
}

TEST(DateWriterTest, Texts) {
  const std::string_view months = kDefaultMonthString;
  // The RFC writer gives the weekday, an unpadded day, a two-digit year and the minute, without
  // seconds or zone, so 2099 is written as 99.
  EXPECT_EQ("Fri, 5 Mar 93 14:02",
            MinutesToRfcDate(At(1993, 3, 5, 14, 2), months));
  EXPECT_EQ("Thu, 31 Dec 99 23:59",
            MinutesToRfcDate(At(2099, 12, 31, 23, 59), months));
  EXPECT_EQ("Mon, 1 Jan 90 00:00",
            MinutesToRfcDate(At(1990, 1, 1, 0, 0), months));
  // Month names come from the given string, three bytes each, so March is bytes 6 to 8, "Mrz"
  // here.
  EXPECT_EQ("Fri, 5 Mrz 93 14:02",
            MinutesToRfcDate(At(1993, 3, 5, 14, 2),
                             "JanFebMrzAprMaiJunJulAugSepOktNovDez"));
  // The Fido writer pads the day and puts two spaces before the time, 16 bytes in all.
  EXPECT_EQ("05 Mar 93  14:02",
            MinutesToFidoDate(At(1993, 3, 5, 14, 2), months));
  EXPECT_EQ("29 Feb 00  00:07",
            MinutesToFidoDate(At(2000, 2, 29, 0, 7), months));
  const host::LocalTime t = {1993, 3, 5, 14, 2, 33, 50, 5};
  // Given a time, FidoDateNow writes the seconds after a single space, 18 bytes; without one it
  // reads the host clock, so only the length is checked.
  EXPECT_EQ("05 Mar 93 14:02:33", FidoDateNow(months, t));
  EXPECT_EQ(18u, FidoDateNow(months).size());
}

// The conversions as the exporter and the tosser chain them.
TEST(DateWriterTest, GatewayRoundTrips) {
  const std::string_view months = kDefaultMonthString;
  std::string seconds;
  // A local Fido date 5 hours behind GMT gets 300 minutes added before the RFC writer, and the
  // parsed seconds are appended by hand because the writer leaves them out.
  int32_t local = FidoDateToMinutes("05 Mar 93  14:02:33", kNow, &seconds);
  EXPECT_EQ("Fri, 5 Mar 93 19:02:33 GMT",
            MinutesToRfcDate(local + 300, months) + seconds + " GMT");

  // The way back: GMT minus 300 gives 14:02 again, and ":33" completes the Fido text.
  int32_t gmt = RfcDateToMinutes("Fri, 05 Mar 93 19:02:33 GMT", kNow, &seconds);
  EXPECT_EQ("05 Mar 93  14:02:33",
            MinutesToFidoDate(gmt - 300, months) + seconds);
}

// Random bytes must never crash the parsers or read outside the input; what
// they give back stays usable by the writers.
TEST(DateParserTest, RandomBytes) {
  // A fixed seed makes every run see the same 4000 inputs.
  std::mt19937 rng(1993);
  const std::string alphabet = " 0123456789:,-+ABCDEFMNPSTYZadejmnrsu\0\xff";
  for (int i = 0; i < 4000; ++i) {
    // Lengths run from 0 to 39; odd rounds take any byte, even rounds draw from the alphabet.
    std::string text(rng() % 40, ' ');
    for (char& c : text) {
      c = (i % 2) ? static_cast<char>(rng() & 0xFF)
                  : alphabet[rng() % alphabet.size()];
    }
    std::string seconds;
    int32_t fido = FidoDateToMinutes(text, kNow, &seconds);
    // Whatever the input, each parser hands back a three-byte seconds text. Each stamp it returns
    // still writes: always 16 bytes for the Fido writer and some text for the RFC writer.
    ASSERT_EQ(3u, seconds.size()) << text;
    int32_t rfc = RfcDateToMinutes(text, kNow, &seconds);
    ASSERT_EQ(3u, seconds.size()) << text;
    ASSERT_EQ(16u, MinutesToFidoDate(fido, kDefaultMonthString).size());
    ASSERT_FALSE(MinutesToRfcDate(rfc, kDefaultMonthString).empty());
  }
}

}  // namespace
}  // namespace gw
