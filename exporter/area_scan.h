// Area scanning: which messages of an area are new, and which of them go
// out.
//
// An area is a directory of numbered messages (common/stored_message.h)
// whose 1.msg holds the exporter's high-water mark: the number of the
// highest message looked at by the last run, in the reply-to word (slot 0,
// offset 184) or, with ALTHIWATER, in the next-reply word (slot 1, offset
// 188).  Each run looks at the numbers above the mark up to the area's
// highest number and then moves the mark there.
//
// The optional GateInfo file of an area names, in its first line, the
// Internet domain under which gated FidoNet addresses are written and the
// FidoNet zones (up to 16) that the area gates:
//
//   fidonet.org 1 2 3
//
// A message is exported unless it is missing or cannot be opened, holds no
// text (190 bytes or less), carries the Sent attribute, is longer than
// MAXLENGTH or has no author left after AddressSafe.
#ifndef EXPORTER_AREA_SCAN_H_
#define EXPORTER_AREA_SCAN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_list.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"

namespace ferrit {

// The highest message number of the area (names read up to the first
// non-digit) and the number of files matching "*.msg", as common/file_list.h
// lists them.  Names above 32767, which other tools give their messages,
// cannot be marked: they are left out of the highest number and *beyond is
// set.  Returns how the listing ended.
gw::ListResult ScanArea(std::string_view directory, int* highest,
                        int* file_count, bool* beyond);

enum class AreaState { kBad, kNoMessages, kScanned };

// Looks at an area not yet looked at (state 0): a missing directory or a
// search ending with code 3 makes it bad (state -1, "Invalid message path"
// reported); no message files give state 1; otherwise the state becomes the
// highest number.  *file_count receives the count of a scan made.  Files
// numbered above 32767 are reported ("!"), once per run as an area is
// looked at once.
AreaState LookAtArea(AreaEntry* area, gw::GatewayLog* log, int* file_count);

struct GateInfo {
  std::vector<int16_t> zones;  // at most kMaxGateZones
  std::string domain;          // set when a zone was taken
};

// Reads directory + "GateInfo" when it can be opened: words 2 to 17 of its
// first line are zones; a word that is 0 or not a number is reported as a
// bad zone and ignored.
GateInfo ReadGateInfo(std::string_view directory, gw::GatewayLog* log);

// The high-water message of the area being walked.
struct HighWaterMark {
  host::File file;
  std::string path;           // directory + "1.msg"
  int16_t slots[2] = {1, 1};  // reply-to and next-reply words
};

// Opens directory + "1.msg" (writing a new high-water message over a file
// shorter than 190 bytes), reads its two slots and closes it.  A failure is
// fatal (exit code 2).  The new mark goes out with the messages' group
// (exporter/export_journal.h).
bool OpenHighWaterMark(std::string_view directory,
                       std::string_view month_string, HighWaterMark* mark,
                       gw::Failure* failure);

enum class Selection { kSkip, kExport, kUnreadable };

// Message selection for number n of the area: opens the message into
// *file and fills *message (its text read) when it is to be exported;
// reports null and too-long messages.  A message that cannot be opened for
// reading and writing, or read, is reported with its error: kUnreadable.
// With a board character set (`charset`, CHARSET) an author's 8-bit
// letters count: a name, read in the set the message's text declares (else
// the board's), is usable when it keeps a letter in its ASCII form
// (Cyrillic transliterated, for one).
Selection SelectMessage(const AreaEntry& area, int n, int max_length,
                        gw::GatewayLog* log, host::File* file,
                        ExportMessage* message,
                        const gw::BoardCharset* charset = nullptr);

}  // namespace ferrit

#endif  // EXPORTER_AREA_SCAN_H_
