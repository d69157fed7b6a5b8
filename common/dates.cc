/*
 * Converts between FidoNet and RFC 822 date texts through a signed minute stamp built from a
 * serial day number, and parses the MONTHSTRING and TIMEOFFSET configuration values. The parsers
 * read fixed 1-based positions with Mid and find names in tables by their substring position.
 * Whenever the date part cannot be read, they fall back to the supplied current time. The writers
 * split a stamp into day and minute with floor division, so negative stamps still give a minute in
 * 0..1439.
 */
#include "common/dates.h"

#include <string>
#include <string_view>

#include "common/text.h"

namespace gw {

namespace {

// Tables the parsers search in.  Partial matches count (a search for the
// bytes that are there), exactly as a plain substring search finds them.
constexpr std::string_view kMonthWindows =
    " JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC ";
// Each name is followed by a space, so it matches the four bytes "FRI " taken from the weekday
// form.
constexpr std::string_view kFidoWeekdays = "SUN MON TUE WED THU FRI SAT ";
constexpr std::string_view kRfcWeekdays = "SUN MON TUE WED THU FRI SAT";
constexpr std::string_view kRfcMonths =
    "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC ";
constexpr std::string_view kUsZones = "EDT EST CDT CST MDT MST PDT PST";
// Three letters per weekday in day-number order starting at Friday, so WeekdayOfDayNumber * 3
// indexes it directly.
constexpr std::string_view kWeekdayNames = "FriSatSunMonTueWedThu";
constexpr std::string_view kDefaultSeconds = ":00";

constexpr int kMinutesPerDay = 1440;
// Four-digit years after this one would carry a stamp past 32 bits.
constexpr int kLatestFourDigitYear = 4000;

// 1-based position of `needle` in `table`; 0 when absent or empty.
int InTable(std::string_view table, std::string_view needle) {
  // An empty needle would otherwise match at position 1.
  if (needle.empty()) return 0;
  size_t p = table.find(needle);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division truncates toward zero, so the quotient steps down when there is a remainder and
  // the signs differ: -7 / 2 gives -4, not -3.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Two-digit years 0-89 become 2000-2089, and 90-99 become 1990-1999.
int YearOfTwoDigits(int y) { return y < 90 ? 2000 + y : 1900 + y; }

std::string TimeText(const host::LocalTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" +
         TwoDigits(t.second);
}

int32_t Stamp(int year, int month, int day, int hours, int minutes) {
  int64_t s =
      static_cast<int64_t>(DayNumber(year, month, day)) * kMinutesPerDay +
      static_cast<int64_t>(hours) * 60 + minutes;
  // The sum is formed in 64 bits and then narrowed. 5 March 1993 (728070) at 14:02 gives 728070 *
  // 1440 + 842 = 1048421642.
  return static_cast<int32_t>(s);
}

// Minutes to add to a local time written with `zone` to obtain GMT.
int ZoneOffset(std::string_view zone) {
  if (zone.empty()) return 0;
  int c = static_cast<unsigned char>(zone[0]);
  if (zone.size() == 1 || zone[1] == ' ') {
    if (c >= 'A' && c <= 'I') return 60 * c - 3840;
    // K gives 600, L 660 and M 720.
    if (c >= 'K' && c <= 'M') return 60 * c - 3900;
    // N gives -60, down to -720 for Y; Z and any other single byte give 0.
    if (c >= 'N' && c <= 'Y') return 4620 - 60 * c;
    return 0;
  }
  if (c == '+' || c == '-') {
    // A numeric zone needs a sign and four digits; anything shorter counts as GMT.
    if (zone.size() <= 4) return 0;
    int r = ParseInt16Wrapped(Mid(zone, 2, 2)) * 60 +
            ParseInt16Wrapped(Mid(zone, 4, 2));
    // "-0500" gives 5 * 60 = 300, which is added to local time to reach GMT; a plus sign gives the
    // negative.
    return c == '+' ? -r : r;
  }
  if (c >= 'A' && c <= 'Z') {
    std::string_view name;
    // The name must be exactly three bytes or be followed by a space, so "ESTX" is not read as
    // EST.
    if (zone.size() == 3) {
      name = zone;
    } else if (zone.size() > 3 && zone[3] == ' ') {
      name = zone.substr(0, 3);
    } else {
      return 0;
    }
    int q = InTable(kUsZones, name);
    // The names sit 4 bytes apart at positions 1, 5 ... 29, so (q + 35) / 8 gives hours 4, 5, 5,
    // 6, 6, 7, 7, 8: EDT 240 minutes, PST 480.
    return q == 0 ? 0 : ((q + 35) / 8) * 60;
  }
  return 0;
}

// The seconds of a time text "hh:mm:ss...": ":ss" when two digits follow
// the second colon, otherwise ":00" (so that what the callers append is
// always a colon and two digits).
std::string SecondsText(std::string_view time) {
  // The bytes after "hh:mm" are tested: "14:02:33" yields ":33", while "14:02" yields ":00".
  if (time.size() >= 8 && time[5] == ':' && IsAsciiDigit(time[6]) &&
      IsAsciiDigit(time[7])) {
    return std::string(time.substr(5, 3));
  }
  return std::string(kDefaultSeconds);
}

}  // namespace

// ------------------------------------------------------------ month string

bool IsMonthString(std::string_view s, bool spaces_allowed) {
  if (s.size() != 36) return false;
  return spaces_allowed || s.find(' ') == std::string_view::npos;
}

bool SetMonthString(std::string_view value, std::string_view config_name,
                    MonthStringWarning warning, GatewayLog* log) {
  // Trimming comes first, so spaces around the 36 names are accepted, but an inner space is still
  // rejected by the check below.
  std::string v = Trim(value);
  if (IsMonthString(v, false)) {
    log->month_string = v;
    return true;
  }
  if (warning == MonthStringWarning::kReportError) {
    host::ConsoleLine();
    ReportError(log,
                "Invalid MonthString format in " + std::string(config_name));
  } else {
    host::ConsoleLine("Invalid format for MonthString in " +
                      std::string(config_name));
  }
  return false;
}

// ------------------------------------------------------------ time offset

int16_t TimeOffsetFromTZ(std::string_view tz) {
  if (tz.size() <= 3) return 0;
  // The product is a 16-bit value on the original machine: keep its wrap.
  int16_t v = static_cast<int16_t>(static_cast<uint16_t>(
      static_cast<int32_t>(ParseInt16Wrapped(tz.substr(3))) * 60));
  if (v > kMaxTimeOffset || v < -kMaxTimeOffset) return 0;
  return v;
}

void SetTimeOffsetFromTZ(std::string_view tz, int16_t* time_offset) {
  *time_offset = TimeOffsetFromTZ(tz);
}

bool SetTimeOffset(std::string_view value, std::string_view config_name,
                   int16_t* time_offset, GatewayLog* log) {
  int16_t v = ParseInt16Wrapped(value);
  if (v >= -kMaxTimeOffset && v <= kMaxTimeOffset) {
    *time_offset = v;
    return true;
  }
  *time_offset = 0;
  host::ConsoleLine();
  ReportError(log, "Invalid Time Zone Offset in " + std::string(config_name));
  return false;
}

// ------------------------------------------------------------ day numbers

int32_t DayNumber(int year, int month, int day) {
  // Months are renumbered so that March is 4 and January and February become 14 and 15 of the
  // previous year, which puts the leap day at the end of the counted year.
  int64_t y = year;
  int64_t m = month;
  if (m == 1 || m == 2) {
    y -= 1;
    m += 13;
  } else {
    m += 1;
  }
  // For 5 March 1993: 1993 * 36525 / 100 floors to 727943, 4 * 3061 / 100 to 122, plus 5 gives
  // 728070.
  return static_cast<int32_t>(FloorDiv(y * 36525, 100) +
                              FloorDiv(m * 3061, 100) + day);
}

void DateOfDayNumber(int32_t day_number, int* year, int* month, int* day) {
  int64_t n = day_number;
  // Tracing 728070: y = 72794790 / 36525 = 1993, r = 728070 - 727943 = 127, mp = 12700 / 3061 = 4,
  // d = 127 - 122 = 5, m = 3.
  int64_t y = FloorDiv(n * 100 - 12210, 36525);
  int64_t r = n - FloorDiv(y * 36525, 100);
  int64_t mp = FloorDiv(r * 100, 3061);
  int64_t d = r - FloorDiv(mp * 3061, 100);
  int64_t m = mp < 14 ? mp - 1 : mp - 13;
  // Months 1 and 2 were counted at the end of the shifted year, so they belong to the next
  // calendar year.
  if (m < 3) ++y;
  *year = static_cast<int>(y);
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

int WeekdayOfDayNumber(int32_t day_number) {
  // FloorMod keeps the result in 0..6 even for negative day numbers; 728070 mod 7 is 0, a Friday.
  return static_cast<int>(FloorMod(day_number, 7));
}

// ------------------------------------------------------------ parsers

int32_t FidoDateToMinutes(std::string_view text, const host::LocalTime& now,
                          std::string* seconds) {
  // Only the text before the first NUL counts and trailing spaces are dropped, so a padded 20-byte
  // field parses like a short one.
  std::string s = TrimRight(CutAtNul(text));
  int year, month, day;
  std::string time;
  int p = InTable(kMonthWindows, UpperCase(Mid(s, 3, 5)));
  if (p > 0) {
    // "05 Mar 93  14:02:33"
    day = ParseInt16Wrapped(Mid(s, 1, 2));
    // Bytes 3-7 of "05 Mar 93" are " MAR ", found at position 9, so 9 / 4 + 1 = 3; " JAN " at 1
    // gives 1.
    month = p / 4 + 1;
    year = YearOfTwoDigits(ParseInt16Wrapped(Mid(s, 8, 2)));
    // The time starts at byte 10, just after the year, and TrimLeft absorbs the two-space
    // separator.
    time = TrimLeft(Mid(s, 10));
  } else if (InTable(kFidoWeekdays, UpperCase(Mid(s, 1, 4))) > 0) {
    // "Fri  5 Mar 93 14:02"; an unknown month reads as January.
    day = ParseInt16Wrapped(Mid(s, 5, 2));
    month = InTable(kMonthWindows, UpperCase(Mid(s, 7, 5))) / 4 + 1;
    year = YearOfTwoDigits(ParseInt16Wrapped(Mid(s, 12, 2)));
    time = TrimLeft(Mid(s, 14));
  } else {
    // Neither form matched, so the whole current date stands in, and its seconds also come from
    // now through TimeText.
    day = now.day;
    month = now.month;
    year = now.year;
    time = TimeText(now);
  }
  // Hours are bytes 1-2 and minutes bytes 4-5 of the time text.
  int32_t stamp = Stamp(year, month, day, ParseInt16Wrapped(Mid(time, 1, 2)),
                        ParseInt16Wrapped(Mid(time, 4, 2)));
  *seconds = SecondsText(time);
  return stamp;
}

int32_t FidoDateToMinutes(std::string_view text, std::string* seconds) {
  return FidoDateToMinutes(text, host::Now(), seconds);
}

int32_t RfcDateToMinutes(std::string_view text, const host::LocalTime& now,
                         std::string* seconds) {
  // Upper-casing once lets the tables match names in any letter case.
  std::string s = Trim(UpperCase(CutAtNul(text)));
  int year = 0, month = 0, day = 0;
  bool readable = false;

  // The whole date part; on any failure the current date stands in.
  do {
    if (InTable(kRfcWeekdays, Mid(s, 1, 3)) > 0) {
      // Drops the weekday, plus its comma when one is there; TrimLeft removes the following space.
      s = TrimLeft(Mid(s, CharCodeAt(s, 4) == ',' ? 5 : 4));
    }
    day = ParseInt16Wrapped(s);
    if (day < 1 || day > 31) break;
    // Cutting at byte 3 leaves the month first for "05 MAR" and "5 MAR" once trimmed, while
    // "05-MAR" leaves "-MAR", whose dash the next line drops.
    s = TrimLeft(Mid(s, 3));
    if (!s.empty() && s[0] == '-') s.erase(0, 1);
    // (position + 3) / 4 maps JAN at 1 to 1 and DEC at 45 to 12; no match gives 0, and the date is
    // unreadable.
    month = (InTable(kRfcMonths, Mid(s, 1, 3)) + 3) / 4;
    if (month == 0) break;
    // In "MAR 93 " or "MAR-93-", byte 7 is the separator after a two-digit year; otherwise a
    // four-digit year followed by a space at byte 9 is required.
    int c7 = CharCodeAt(s, 7);
    if (c7 == ' ' || c7 == '-') {
      year = YearOfTwoDigits(ParseInt16Wrapped(Mid(s, 5, 2)));
      s = TrimLeft(Mid(s, 8));
    } else {
      int y4 = ParseInt16Wrapped(Mid(s, 5, 4));
      if (CharCodeAt(s, 9) != ' ' || y4 < 1990 || y4 > kLatestFourDigitYear) {
        break;
      }
      year = y4;
      s = TrimLeft(Mid(s, 10));
    }
    readable = true;
  } while (false);

  if (readable) {
    // A one-digit hour puts the colon at byte 2; the added zero restores the hh:mm layout that the
    // fixed positions below need.
    if (CharCodeAt(s, 2) == ':') {
      s.insert(0, "0");  // 9:30 becomes 09:30
    } else if (CharCodeAt(s, 3) != ':') {
      s = TimeText(now);  // no time: the zone text, if any, goes too
    }
  } else {
    year = now.year;
    month = now.month;
    day = now.day;
    s = TimeText(now);
  }

  int32_t stamp = Stamp(year, month, day, ParseInt16Wrapped(Mid(s, 1, 2)),
                        ParseInt16Wrapped(Mid(s, 4, 2)));
  std::string zone;
  size_t space = s.find(' ');
  // The zone is whatever follows the first space after the time; with no space it stays empty and
  // counts as GMT.
  if (space != std::string::npos) zone = TrimLeft(s.substr(space));
  *seconds = s.size() >= 9 ? SecondsText(s) : std::string(kDefaultSeconds);
  // The addition is done in unsigned 32 bits so it wraps instead of overflowing; 14:02 at -0500
  // adds 300 and gives 19:02 GMT.
  return static_cast<int32_t>(static_cast<uint32_t>(stamp) +
                              static_cast<uint32_t>(ZoneOffset(zone)));
}

int32_t RfcDateToMinutes(std::string_view text, std::string* seconds) {
  return RfcDateToMinutes(text, host::Now(), seconds);
}

// ------------------------------------------------------------ writers

std::string MinutesToRfcDate(int32_t stamp, std::string_view month_string) {
  // Floor division keeps negative stamps on the right day: stamp -1 is day -1 at minute 1439.
  int32_t n = static_cast<int32_t>(FloorDiv(stamp, kMinutesPerDay));
  int minute = static_cast<int>(FloorMod(stamp, kMinutesPerDay));
  int y, m, d;
  DateOfDayNumber(n, &y, &m, &d);
  std::string out(kWeekdayNames.substr(WeekdayOfDayNumber(n) * 3, 3));
  out += ", ";
  out += DecimalText(d);
  out += " ";
  out += MonthName(month_string, m);
  out += " ";
  out += TwoDigits(y);
  out += " ";
  out += TwoDigits(minute / 60);
  out += ":";
  out += TwoDigits(minute % 60);
  return out;
}

std::string MinutesToFidoDate(int32_t stamp, std::string_view month_string) {
  int32_t n = static_cast<int32_t>(FloorDiv(stamp, kMinutesPerDay));
  int minute = static_cast<int>(FloorMod(stamp, kMinutesPerDay));
  int y, m, d;
  DateOfDayNumber(n, &y, &m, &d);
  return TwoDigits(d) + " " + MonthName(month_string, m) + " " + TwoDigits(y) +
         "  " + TwoDigits(minute / 60) + ":" + TwoDigits(minute % 60);
}

std::string FidoDateNow(std::string_view month_string,
                        const host::LocalTime& now) {
  // Seconds come from now, and a single space precedes the time, unlike the two spaces
  // MinutesToFidoDate writes.
  return TwoDigits(now.day) + " " + MonthName(month_string, now.month) + " " +
         TwoDigits(now.year) + " " + TimeText(now);
}

std::string FidoDateNow(std::string_view month_string) {
  return FidoDateNow(month_string, host::Now());
}

}  // namespace gw
