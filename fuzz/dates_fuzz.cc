// Both date parsers over any text, and their writers: a stamp read from any
// text, written and read again, gives the same stamp (within the years a
// two-digit year names), and the writers take any stamp.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/dates.h"
#include "common/gateway_log.h"
#include "fuzz/fuzz_support.h"

namespace {

// A fixed "now" is passed to both parsers, so each input gives the same stamps on every run.
const host::LocalTime kNow = {1993, 3, 5, 14, 2, 33, 0, 5};

// A stamp counts minutes, with its day number being the stamp divided by 1440; round trips are
// checked only from 1990 up to, but not including, 2090, the hundred years a two-digit year can
// name.
bool TwoDigitYears(int32_t stamp) {
  return stamp >= gw::DayNumber(1990, 1, 1) * 1440 &&
         stamp < gw::DayNumber(2090, 1, 1) * 1440;
}

void CheckSeconds(const std::string& seconds) {
  fuzz::FuzzCheck(seconds.size() == 3 && seconds[0] == ':' &&
                      seconds[1] >= '0' && seconds[1] <= '9' &&
                      seconds[2] >= '0' && seconds[2] <= '9',
                  "seconds are a colon and two digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three fields cut at 0xFF: FidoNet date text, RFC date text, and raw bytes used both as a stamp
  // and as time zone text.
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);
  const std::string_view month_string = gw::kDefaultMonthString;
  std::string seconds;

  const int32_t fido = gw::FidoDateToMinutes(fields[0], kNow, &seconds);
  CheckSeconds(seconds);
  if (TwoDigitYears(fido)) {
    const std::string text = gw::MinutesToFidoDate(fido, month_string);
    fuzz::FuzzCheck(gw::FidoDateToMinutes(text, kNow, &seconds) == fido,
                    "FidoNet date round trip");
  }

  const int32_t rfc = gw::RfcDateToMinutes(fields[1], kNow, &seconds);
  CheckSeconds(seconds);
  if (TwoDigitYears(rfc)) {
    const std::string text = gw::MinutesToRfcDate(rfc, month_string);
    fuzz::FuzzCheck(gw::RfcDateToMinutes(text, kNow, &seconds) == rfc,
                    "RFC date round trip");
  }

  // Up to four bytes of the third field are copied into the stamp in host byte order, so any
  // 32-bit value, negative ones included, reaches the writers.
  int32_t stamp = 0;
  if (!fields[2].empty()) {
    std::memcpy(&stamp, fields[2].data(),
                std::min(fields[2].size(), sizeof stamp));
  }
  gw::MinutesToFidoDate(stamp, month_string);
  gw::MinutesToRfcDate(stamp, month_string);
  // Whatever the stamp, its day number must map to a weekday and a calendar date in range.
  const int weekday = gw::WeekdayOfDayNumber(stamp / 1440);
  fuzz::FuzzCheck(weekday >= 0 && weekday <= 6, "weekday 0..6");
  int year = 0, month = 0, day = 0;
  gw::DateOfDayNumber(stamp / 1440, &year, &month, &day);
  fuzz::FuzzCheck(month >= 1 && month <= 12 && day >= 1 && day <= 31,
                  "a date of any day number");
  // The same bytes also go to the time zone parser, which only has to return without a broken
  // property.
  gw::TimeOffsetFromTZ(fields[2]);
  return 0;
}
