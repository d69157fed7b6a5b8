// Dates, times and time zones.
//
// FidoNet stored messages carry a 20-byte date text in local time, either
// "05 Mar 93  14:02:33" (day, month, two-digit year, two spaces, time) or the
// older weekday form "Fri  5 Mar 93 14:02".  Usenet articles and Internet
// mail carry an RFC 822 date with a time zone: "Fri, 05 Mar 93 19:02:33
// -0500".  Every conversion between the two goes through a MinuteStamp, a
// signed 32-bit count of minutes:
//
//   MinuteStamp = DayNumber * 1440 + hours * 60 + minutes
//
// DayNumber is a serial day count that is consecutive for every date from
// 1901 to 2099; DayNumber modulo 7 gives the weekday (0 Friday ... 6
// Thursday).  Stamps count whole minutes, so the parsers also hand back the
// seconds as a text of a colon and two digits (":33", ":00" when the date
// has none) that the caller appends to the text it writes.
//
// Month names.  Every month name the programs write comes from the month
// string (36 bytes, twelve 3-byte names, January first; see
// kDefaultMonthString), which the sysop may replace.  The parsers read
// English month names only.
//
// Time offset.  The minutes to add to local time to get GMT (300 for the US
// east coast in winter), a signed 16-bit value in -1440..1440, taken from the
// TZ variable at start and replaced by TIMEOFFSET configuration lines.
//
// The parsers never fail and never read outside their input: text that is
// not a date yields the current local date and time, and zones they do not
// know count as GMT.  Each function that may need the current time has an
// overload that takes it as a parameter; the short form reads the clock.
#ifndef COMMON_DATES_H_
#define COMMON_DATES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gateway_log.h"
#include "common/host.h"

namespace gw {

// ------------------------------------------------------------ month string

// True when `s` can serve as the month string: exactly 36 bytes and, unless
// `spaces_allowed`, no space among them.
bool IsMonthString(std::string_view s, bool spaces_allowed);

// How a rejected MONTHSTRING configuration value is complained about.
enum class MonthStringWarning {
  // One empty console line, then ReportError "Invalid MonthString format in
  // <config name>" (exporter and processor).
  kReportError,
  // Console line "Invalid format for MonthString in <config name>", not
  // logged (tosser).
  kConsoleLine,
};

// A MONTHSTRING configuration value: trimmed of spaces, it replaces
// log->month_string when it is exactly 36 bytes without a space.  Otherwise
// the warning is given, the previous names are kept and false is returned.
bool SetMonthString(std::string_view value, std::string_view config_name,
                    MonthStringWarning warning, GatewayLog* log);

// ------------------------------------------------------------ time offset

inline constexpr int kMaxTimeOffset = 1440;

// The time offset a TZ value gives: when it is longer than 3 bytes, 60 times
// ParseInt16Wrapped of the text from its fourth byte on, computed in 16 bits
// (so "EST999" wraps to -5596); a result outside -1440..1440, or a TZ of 3
// bytes or fewer, gives 0.  "EST5EDT" gives 300, "CET-1" -60, "NZST-12" 0.
int16_t TimeOffsetFromTZ(std::string_view tz);
// *time_offset = TimeOffsetFromTZ(tz).
void SetTimeOffsetFromTZ(std::string_view tz, int16_t* time_offset);

// A TIMEOFFSET configuration value: *time_offset = ParseInt16Wrapped(value).
// When that is outside -1440..1440 the offset becomes 0, one empty console line
// is written and "Invalid Time Zone Offset in <config name>" is reported
// with ReportError; returns false then.
bool SetTimeOffset(std::string_view value, std::string_view config_name,
                   int16_t* time_offset, GatewayLog* log);

// ------------------------------------------------------------ day numbers

// The serial day number of a date (four-digit year, month 1-12, day 1-31):
// with Y' = Y - 1 and M' = M + 13 for January and February, else Y' = Y and
// M' = M + 1, it is (Y' * 36525) \ 100 + (M' * 3061) \ 100 + D.  5 March 1993
// is 728070, a Friday.
int32_t DayNumber(int year, int month, int day);

// The inverse of DayNumber for every day from 1901 to 2099.  Any other
// number gives some date with a month of 1-12 and a day of 1-31.
void DateOfDayNumber(int32_t day_number, int* year, int* month, int* day);

// Weekday of a day number: 0 Friday, 1 Saturday ... 6 Thursday.
int WeekdayOfDayNumber(int32_t day_number);

// ------------------------------------------------------------ parsers

// The local time written in a FidoNet date field (the 20 bytes as stored;
// the text is cut at its first NUL and trailing spaces are ignored).  Reads
// "05 Mar 93  14:02:33" and "Fri  5 Mar 93 14:02"; two-digit years below 90
// are 20xx, the others 19xx.  Anything else stands for `now`.  *seconds
// receives ":ss" from a time with seconds, otherwise ":00".
int32_t FidoDateToMinutes(std::string_view text, const host::LocalTime& now,
                          std::string* seconds);
int32_t FidoDateToMinutes(std::string_view text, std::string* seconds);

// The GMT time of an RFC 822 date value such as "Fri, 05 Mar 93 14:02:33
// -0500", "5 Mar 1993 14:02:33 EST" or "5-Mar-93 9:30 PST".  Zones: single
// military letters (A..I, K..M west, N..Y east, Z and others GMT), numeric
// "+hhmm"/"-hhmm", and the US names EDT EST CDT CST MDT MST PDT PST; every
// other zone counts as GMT.  A date that cannot be read (no day 1-31, no
// English month, a four-digit year before 1990 or after 4000) stands for
// `now` without a zone; a date without a time takes the time of `now`.
// *seconds receives ":ss" when a zone follows a time with seconds, otherwise
// ":00".
int32_t RfcDateToMinutes(std::string_view text, const host::LocalTime& now,
                         std::string* seconds);
int32_t RfcDateToMinutes(std::string_view text, std::string* seconds);

// ------------------------------------------------------------ writers

// "Fri, 5 Mar 93 14:02": weekday, comma, day without leading zero, month
// name from `month_string`, two-digit year, hours and minutes.
std::string MinutesToRfcDate(int32_t stamp, std::string_view month_string);

// "05 Mar 93  14:02": two-digit day, month name from `month_string`,
// two-digit year, two spaces, hours and minutes.
std::string MinutesToFidoDate(int32_t stamp, std::string_view month_string);

// "05 Mar 93 14:02:33" (18 bytes): the date and time of `now` with one space
// before the time, month name from `month_string`.
std::string FidoDateNow(std::string_view month_string,
                        const host::LocalTime& now);
std::string FidoDateNow(std::string_view month_string);

}  // namespace gw

#endif  // COMMON_DATES_H_
