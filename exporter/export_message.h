// ExportMessage: one message selected for export.
//
// The area walk selects a message and fills an ExportMessage: the message
// file, open for reading and writing, its number and length, its 190-byte
// header, the author name (the from-field made address-safe and trimmed)
// and what the area gives it (newsgroup, directory, the zones and domain of
// its GateInfo).  Message files are never longer than MAXLENGTH (16384
// bytes at most), so their text is held whole.
//
// The conversion turns it into an article, which the output writes and
// the rewrite of the source message uses again.  A failing step hands an
// ExportFailure back to the main routine, which ends the run with it.
#ifndef EXPORTER_EXPORT_MESSAGE_H_
#define EXPORTER_EXPORT_MESSAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/stored_message.h"

namespace ferrit {

inline constexpr int kMaxGateZones = 16;

struct ExportMessage {
  host::File* file = nullptr;  // the message, open for reading and writing
  std::string path;            // directory + number + ".msg"
  int number = 0;
  int64_t length = 0;          // file length, header included
  gw::StoredMessageHeader header;
  std::string author;          // address-safe from-field, trimmed
  std::string newsgroup;       // the area's newsgroup
  std::string directory;       // the area's directory, ends with a separator
  std::vector<int16_t> zones;  // zones gated by the area, at most 16
  std::string domain;          // first word of GateInfo when zones exist
};

// What a failing step hands back to the main routine, which ends the run
// with it (exit code and the fatal message).
struct ExportFailure {
  int exit_code = 0;
  std::string message;
};

}  // namespace ferrit

#endif  // EXPORTER_EXPORT_MESSAGE_H_
