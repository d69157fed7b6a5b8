// The last Message-ID made, kept from one run to the next.
//
// A Message-ID holds the date and the timer tick count of the day
// (about 18.2 a second): "<1993Mar5.f3a12@bbs>".  A run that exports
// more than 18 messages a second raises each tick above the last one used
// and so runs ahead of the clock; the next run, even seconds later, must
// start above where the last one stopped.  The date and tick of the last
// Message-ID are kept in the state file FERRIT.MID beside the journal
// (exporter/export_journal.h), and each journal record carries them too,
// so a run that crashed leaves them where the next run reads them.
//
// Byte layout of FERRIT.MID (16 bytes, little-endian):
//
//   0   4  "FMID"
//   4   2  year
//   6   1  month (1-12)
//   7   1  day of the month
//   8   4  tick count, signed
//   12  4  CRC-32 of bytes 0-11
//
// It is rewritten in place at the end of a run and synced; a file that
// does not hold this layout counts as absent.
#ifndef EXPORTER_MESSAGE_ID_STATE_H_
#define EXPORTER_MESSAGE_ID_STATE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace ferrit {

inline constexpr std::string_view kIdStateName = "FERRIT.MID";

struct IdState {
  int year = 0;
  int month = 0;
  int day = 0;
  int32_t tick = -1;  // -1: no Message-ID made yet
};

// True when `a` comes after `b` (a later date, or the same date and a
// higher tick).
bool IsLater(const IdState& a, const IdState& b);

// The next Message-ID's date and tick for a clock reading `now`: the tick
// of the clock, raised above the last one of the same date; a clock behind
// the last date goes on from the last date and tick.
IdState NextId(const IdState& last, const IdState& now);

inline constexpr size_t kIdStateLength = 16;
std::string EncodeIdState(const IdState& s);
// False when `bytes` are not a state record.
bool DecodeIdState(std::string_view bytes, IdState* s);

// Reads the state file; an absent or garbled one leaves *s as it is.
void ReadIdState(std::string_view path, IdState* s);
// Writes the state file over its old content and puts it on the disk.
bool WriteIdState(std::string_view path, const IdState& s, int* err);

}  // namespace ferrit

#endif  // EXPORTER_MESSAGE_ID_STATE_H_
