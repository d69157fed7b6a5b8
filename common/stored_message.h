// FidoNet stored messages: the numbered .MSG files of a message area.
//
// A message area is a directory; every message is one file named by its
// number in decimal and ".MSG" (1 to 32767), holding a 190-byte header and
// then the text, lines ended by a single CR, with no NUL after the text.
// Header layout, no gaps, words little-endian signed 16-bit:
//
//   offset size field         offset size field
//        0   36 from_name        174    2 dest_net
//       36   36 to_name          176    2 dest_zone
//       72   72 subject          178    2 orig_zone
//      144   20 date_time        180    2 dest_point
//      164    2 times_read       182    2 orig_point
//      166    2 dest_node        184    2 reply_to
//      168    2 orig_node        186    2 attribute
//      170    2 cost             188    2 next_reply
//      172    2 orig_net
//
// Text fields are kept as the raw bytes of their full width: a value
// followed by NUL bytes, a value as long as the field without any NUL, or
// whatever a writer chose (the tosser fills fields it has no value for with
// spaces, and writes 20 spaces as the date of an article without one).
//
// An echo area reserves 1.MSG for the high-water mark: a message whose
// reply_to (or next_reply) word records how far the exporter has got; real
// messages start at 2.MSG.  The netmail area has no high-water mark and is
// numbered from 1.
//
// Area directories are given as text that ends with "\" or "/", or as ""
// for the current directory; file names are formed by appending.  Names go
// through the host layer, so 1.MSG and 1.msg are the same file when one of
// them exists.  A new message file is created as "<number>.msg" in lower
// case, the name the FidoNet tossers and readers of this host look for;
// console and log lines still show names as the programs build them
// ("14.MSG").
#ifndef COMMON_STORED_MESSAGE_H_
#define COMMON_STORED_MESSAGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_list.h"
#include "common/host.h"

namespace gw {

inline constexpr int kHighestMessageNumber = 32767;

// Attribute bits.
enum : int16_t {
  kAttrPrivate = 0x0001,
  kAttrSent = 0x0008,
  kAttrFileAttached = 0x0010,
  kAttrKillSent = 0x0080,
  kAttrLocal = 0x0100,
};

struct StoredMessageHeader {
  static constexpr size_t kEncodedLength = 190;
  static constexpr size_t kNameLength = 36;
  static constexpr size_t kSubjectLength = 72;
  static constexpr size_t kDateLength = 20;

  std::array<char, kNameLength> from_name{};
  std::array<char, kNameLength> to_name{};
  std::array<char, kSubjectLength> subject{};
  std::array<char, kDateLength> date_time{};
  int16_t times_read = 0;
  int16_t dest_node = 0;
  int16_t orig_node = 0;
  int16_t cost = 0;
  int16_t orig_net = 0;
  int16_t dest_net = 0;
  int16_t dest_zone = 0;
  int16_t orig_zone = 0;
  int16_t dest_point = 0;
  int16_t orig_point = 0;
  int16_t reply_to = 0;
  int16_t attribute = 0;
  int16_t next_reply = 0;

  // Appends exactly kEncodedLength bytes to *dst.
  void EncodeTo(std::string* dst) const;
  // Reads the first kEncodedLength bytes of src; false when src is shorter.
  bool DecodeFrom(std::string_view src);
};

// Sets a text field to `value` followed by NUL bytes; a longer value is cut
// to the field's width (and then has no NUL).
template <size_t N>
void SetField(std::array<char, N>* field, std::string_view value) {
  field->fill('\0');
  value.copy(field->data(), N);
}

// Fills every byte of a text field with `c`.
template <size_t N>
void FillField(std::array<char, N>* field, char c) {
  field->fill(c);
}

// The value of a text field: its bytes before the first NUL.
template <size_t N>
std::string FieldText(const std::array<char, N>& field) {
  std::string_view all(field.data(), N);
  return std::string(all.substr(0, all.find('\0')));
}

// Copies the eight address words (nodes, nets, zones, points).
void CopyAddresses(const StoredMessageHeader& from, StoredMessageHeader* to);

// directory + number in decimal + ".MSG": the name as shown to the user.
std::string MessageFileName(std::string_view directory, int number);
// directory + number in decimal + ".msg": the name a message file that does
// not exist yet is created under.
std::string NewMessageFileName(std::string_view directory, int number);

// Writes the encoded header at the file's current position (offset 0 of a
// file just opened).
bool WriteHeader(host::File* f, const StoredMessageHeader& header, int* err);
// Reads a header from the file's current position; fails with 62 when the
// file holds fewer than 190 bytes there.
bool ReadHeader(host::File* f, StoredMessageHeader* header, int* err);

// The highest message number in the area: the files matching "*.msg"
// (ordinary files only; subdirectories are not seen), each read as
// ParseInt16Wrapped of its name up to the first "." (so README.MSG counts as 0,
// 0012.MSG as 12 and 15A.MSG as 15), except that a name reading above 32767
// counts as 32767 (the area is full) rather than wrapping round.  *highest is 0
// when there is none.  Returns how the listing of the area ended
// (common/file_list.h).
ListResult FindHighestMessage(std::string_view directory, int* highest);

// ------------------------------------------------------------ high-water mark

// The 20-byte date of generated messages: FidoDateNow, one NUL, one space.
std::array<char, StoredMessageHeader::kDateLength> NowDateField(
    std::string_view month_string, const host::LocalTime& now);

// The header of a fresh high-water-mark message made by `program` ("Pallamar
// Quellin", "Pallamar Ferrit"): from and to the program, subject the program
// and " High Water Mark Stored Here", the date of `now`, the address words of
// `addresses`, reply_to 1, attribute sent, next_reply 1, all else 0.
StoredMessageHeader HighWaterMarkHeader(std::string_view program,
                                        const StoredMessageHeader& addresses,
                                        std::string_view month_string,
                                        const host::LocalTime& now);

// Its text: the notice, CR, the program's identification line (such as
// "Pallamar Quellin MS-DOS v0.83"), CR, CR.
std::string HighWaterMarkText(std::string_view identification);

enum class HighWaterMarkResult {
  kKept,         // 1.MSG already held 190 bytes or more; left as it was
  kWritten,      // a high-water-mark message was written into 1.MSG
  kOpenFailed,   // 1.MSG could not be opened; *err set
  kWriteFailed,  // writing it failed; *err set
};

// Makes sure 1.MSG of an echo area holds a high-water-mark message.  A
// missing 1.MSG is written whole as 1.msg, visible only once complete (as a
// new message is, below).  One of 190 bytes or more is left alone whatever
// it holds (and is not opened); a shorter one is opened for reading and
// writing, and the header and text above are written from offset 0 (nothing
// is truncated).
HighWaterMarkResult EnsureHighWaterMark(std::string_view directory,
                                        const StoredMessageHeader& addresses,
                                        std::string_view program,
                                        std::string_view identification,
                                        std::string_view month_string,
                                        const host::LocalTime& now, int* err);
HighWaterMarkResult EnsureHighWaterMark(std::string_view directory,
                                        const StoredMessageHeader& addresses,
                                        std::string_view program,
                                        std::string_view identification,
                                        std::string_view month_string,
                                        int* err);

// ------------------------------------------------------------ new messages
//
// A new message becomes visible under its number only once it is complete,
// so that no reader, and no numbering, ever meets an empty or cut message,
// whenever its writer is killed.  It is written as a file without a name in
// its area (common/host_files.h), which vanishes when its writer dies, and
// then linked as "<number>.msg" in one step that never replaces a file
// (common/host_fs.h), taking the next number when another program has taken
// that one meanwhile.  Where the file system cannot make files without a
// name, the message is written under a temporary name instead,
//
//   ".msg-" <process id> "-" <count> ".tmp"
//
// hidden, and never "*.msg", so no reader or tosser and no numbering takes
// it, and renamed to its number the same way.  The writer holds a lock on
// the temporary file while it writes; one that no writer holds is what a
// killed writer left behind, and RemoveAbandonedMessages deletes it.

// A message being written.  Holds an open file: must stay in place.
struct NewMessage {
  host::File file;
  std::string directory;
  // Its temporary name, where it has one; "" once the message has its
  // number or is gone.
  std::string temp_path;
  int number = 0;  // the number it is to get; then the one it got
};

enum class CreateResult {
  kCreated,   // the message is open (CreateMessage) or has its number
  kAreaFull,  // no number is left below 32768: nothing is written
  kFailed,    // it cannot be created or given its number; *err says why
};

// Opens a new message that is to get number `first` (or `lowest` when first
// is below it) in `directory`.  kAreaFull when that number is above 32767.
// `buffer_size` is handed to host::Open.
CreateResult CreateMessage(std::string_view directory, int first, int lowest,
                           NewMessage* m, int* err, size_t buffer_size = 0);

// Gives the complete message its number: m->number, or when a file or a
// directory of that name exists (in any letter case) the next free number
// up to 32767; any other failure is not passed over.  Afterwards m->number
// is the number given, or the last one tried.  On kAreaFull and kFailed the
// message is dropped.
CreateResult FinishMessage(NewMessage* m, int* err);

// Closes and deletes a message that is not to be finished.
void DropMessage(NewMessage* m);

// A whole message in one go: CreateMessage, `bytes` (the encoded header and
// the text), FinishMessage.  *number is the number given, or the last one
// tried.
CreateResult WriteNewMessage(std::string_view directory, int first, int lowest,
                             std::string_view bytes, int* number, int* err);

// Deletes the temporary files of unfinished messages in `directory` that
// no writer holds any more.
void RemoveAbandonedMessages(std::string_view directory);

}  // namespace gw

#endif  // COMMON_STORED_MESSAGE_H_
