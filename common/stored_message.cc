/*
 * Reads and writes the numbered message files of an area. The fixed 190-byte header is encoded and
 * decoded field by field with little-endian words, and the highest number is read from file names.
 * New messages are first written without a name, or under a hidden temporary name, and only then
 * renamed to a number. CreateMessage opens such a file, the caller writes the header and text, and
 * FinishMessage flushes it and renames it, moving up past numbers taken meanwhile; DropMessage
 * discards an unfinished one. EnsureHighWaterMark makes a missing first message through that same
 * path and fills in a short existing one in place.
 */
#include "common/stored_message.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/text.h"

namespace gw {

namespace {

// Appended to the program name to form the high-water mark's subject; the leading space separates
// the two.
constexpr std::string_view kHighWaterSubject = " High Water Mark Stored Here";
constexpr std::string_view kHighWaterNotice =
    "Please ignore this message - it contains the High Water Mark created by";
// The search delivers at most this much of a name (an 8.3 name and its NUL).
constexpr size_t kFoundNameLength = 13;

// Appends all N bytes, NULs and padding included, so each text field takes its full width.
template <size_t N>
void PutField(std::string* dst, const std::array<char, N>& field) {
  dst->append(field.data(), N);
}

// Low byte first; going through uint16_t gives negatives their two's-complement bytes, so -3 is
// written as FD FF.
void PutWord(std::string* dst, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  dst->push_back(static_cast<char>(u & 0xFF));
  dst->push_back(static_cast<char>(u >> 8));
}

// Copies exactly N bytes and consumes them; the caller must already have checked that src holds N.
template <size_t N>
void GetField(std::string_view* src, std::array<char, N>* field) {
  src->copy(field->data(), N);
  src->remove_prefix(N);
}

// Two bytes, low first, read back as signed: 00 80 gives -32768. src must hold at least two bytes.
int16_t GetWord(std::string_view* src) {
  uint16_t u =
      static_cast<uint16_t>(static_cast<unsigned char>((*src)[0]) |
                            static_cast<unsigned char>((*src)[1]) << 8);
  src->remove_prefix(2);
  return static_cast<int16_t>(u);
}

// The message number a found name stands for: its digits read like
// ParseInt16Wrapped (leading spaces, an optional sign), except that a number
// above 32767 counts as 32767 instead of wrapping round to a low or negative
// number, so that such a file marks the area as full.
int NameNumber(std::string_view name) {
  size_t i = name.find_first_not_of(' ');
  // An empty or all-space name reads as 0.
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (name[i] == '+' || name[i] == '-') {
    negative = name[i] == '-';
    ++i;
  }
  int value = 0;
  // Clamped at 32768 after every digit so a long run of digits cannot overflow int: "99999999999"
  // stays at 32768 and ends as 32767. Reading stops at the first non-digit, so "15A" gives 15.
  for (; i < name.size() && IsAsciiDigit(name[i]); ++i) {
    value = std::min(value * 10 + (name[i] - '0'), kHighestMessageNumber + 1);
  }
  // A signed-negative name never raises the highest number: "-4" reads as 0, while "+7" reads as
  // 7.
  if (negative) return 0;
  return std::min(value, kHighestMessageNumber);
}

}  // namespace

// The four text fields go out at full width (164 bytes), then thirteen words (26 bytes), giving
// 190 in all.
void StoredMessageHeader::EncodeTo(std::string* dst) const {
  dst->reserve(dst->size() + kEncodedLength);
  PutField(dst, from_name);
  PutField(dst, to_name);
  PutField(dst, subject);
  PutField(dst, date_time);
  PutWord(dst, times_read);
  PutWord(dst, dest_node);
  PutWord(dst, orig_node);
  PutWord(dst, cost);
  PutWord(dst, orig_net);
  PutWord(dst, dest_net);
  PutWord(dst, dest_zone);
  PutWord(dst, orig_zone);
  PutWord(dst, dest_point);
  PutWord(dst, orig_point);
  PutWord(dst, reply_to);
  PutWord(dst, attribute);
  PutWord(dst, next_reply);
}

bool StoredMessageHeader::DecodeFrom(std::string_view src) {
  // A short src leaves the header unchanged; anything after the first 190 bytes, such as the
  // message text, is ignored.
  if (src.size() < kEncodedLength) return false;
  GetField(&src, &from_name);
  GetField(&src, &to_name);
  GetField(&src, &subject);
  GetField(&src, &date_time);
  times_read = GetWord(&src);
  dest_node = GetWord(&src);
  orig_node = GetWord(&src);
  cost = GetWord(&src);
  orig_net = GetWord(&src);
  dest_net = GetWord(&src);
  dest_zone = GetWord(&src);
  orig_zone = GetWord(&src);
  dest_point = GetWord(&src);
  orig_point = GetWord(&src);
  reply_to = GetWord(&src);
  attribute = GetWord(&src);
  next_reply = GetWord(&src);
  return true;
}

void CopyAddresses(const StoredMessageHeader& from, StoredMessageHeader* to) {
  to->dest_node = from.dest_node;
  to->orig_node = from.orig_node;
  to->orig_net = from.orig_net;
  to->dest_net = from.dest_net;
  to->dest_zone = from.dest_zone;
  to->orig_zone = from.orig_zone;
  to->dest_point = from.dest_point;
  to->orig_point = from.orig_point;
}

std::string MessageFileName(std::string_view directory, int number) {
  std::string name(directory);
  name += DecimalText(number);
  name += ".MSG";
  return name;
}

// Differs from MessageFileName only in the case of the extension: "in/" and 14 give "in/14.msg".
std::string NewMessageFileName(std::string_view directory, int number) {
  std::string name(directory);
  name += DecimalText(number);
  name += ".msg";
  return name;
}

bool WriteHeader(host::File* f, const StoredMessageHeader& header, int* err) {
  std::string bytes;
  header.EncodeTo(&bytes);
  return host::Write(f, bytes, err);
}

bool ReadHeader(host::File* f, StoredMessageHeader* header, int* err) {
  char buf[StoredMessageHeader::kEncodedLength];
  // A short read fails before decoding, so DecodeFrom's own length check always passes here.
  if (!host::ReadExact(f, buf, sizeof buf, err)) return false;
  return header->DecodeFrom(std::string_view(buf, sizeof buf));
}

ListResult FindHighestMessage(std::string_view directory, int* highest) {
  std::string pattern(directory);
  pattern += "*.msg";
  // Only the largest NameNumber is kept, so the listing order does not affect the result.
  const FileList list = ListFiles(pattern, ListOrder::kByName);
  int best = 0;
  for (std::string_view name : list.names) {
    // Cut to at most 13 bytes, then at the first dot or NUL: "0012.MSG" gives "0012" and so 12.
    // When neither occurs, min yields npos and the whole name is kept.
    name = name.substr(0, kFoundNameLength);
    name = name.substr(0, std::min(name.find('.'), name.find('\0')));
    best = std::max(best, NameNumber(name));
  }
  *highest = best;
  return list.result;
}

std::array<char, StoredMessageHeader::kDateLength> NowDateField(
    std::string_view month_string, const host::LocalTime& now) {
  // Zero-filled first. SetField then cuts the date, NUL and space to 20 bytes and pads the rest
  // with NULs; an 18-character date with its NUL and space fills the field exactly.
  std::array<char, StoredMessageHeader::kDateLength> field{};
  std::string text = FidoDateNow(month_string, now);
  text.push_back('\0');
  text.push_back(' ');
  SetField(&field, text);
  return field;
}

StoredMessageHeader HighWaterMarkHeader(std::string_view program,
                                        const StoredMessageHeader& addresses,
                                        std::string_view month_string,
                                        const host::LocalTime& now) {
  // Starts from a zeroed header, so times_read, cost and every field not set below stay 0.
  StoredMessageHeader h;
  SetField(&h.from_name, program);
  SetField(&h.to_name, program);
  SetField(&h.subject, std::string(program) + std::string(kHighWaterSubject));
  h.date_time = NowDateField(month_string, now);
  CopyAddresses(addresses, &h);
  // The attribute word holds only the sent bit (8).
  h.reply_to = 1;
  h.attribute = kAttrSent;
  h.next_reply = 1;
  return h;
}

std::string HighWaterMarkText(std::string_view identification) {
  std::string text(kHighWaterNotice);
  // Lines are ended by a single CR; the final two CRs leave a blank line at the end.
  text += '\r';
  text += identification;
  text += "\r\r";
  return text;
}

HighWaterMarkResult EnsureHighWaterMark(std::string_view directory,
                                        const StoredMessageHeader& addresses,
                                        std::string_view program,
                                        std::string_view identification,
                                        std::string_view month_string,
                                        const host::LocalTime& now, int* err) {
  // The name is built in lower case; the host layer also matches an existing 1.MSG.
  const std::string name = NewMessageFileName(directory, 1);
  // Looked at, not opened: an area another user owns may be one this run
  // can read but not write.
  if (host::FileSize(name) >=
      static_cast<int64_t>(StoredMessageHeader::kEncodedLength)) {
    return HighWaterMarkResult::kKept;
  }
  // The whole message is encoded before either path, so each path writes it in one call.
  std::string bytes;
  HighWaterMarkHeader(program, addresses, month_string, now).EncodeTo(&bytes);
  bytes += HighWaterMarkText(identification);
  // A missing file is made as message 1 (first 1, lowest 1) through the unnamed or temporary file,
  // so it appears only once complete; the rename never replaces an existing file.
  if (host::FileMissing(name)) {
    NewMessage m;
    if (CreateMessage(directory, 1, 1, &m, err) != CreateResult::kCreated) {
      return HighWaterMarkResult::kOpenFailed;
    }
    // Flushed before the rename, so the file is complete by the time it is visible.
    if (!host::Write(&m.file, bytes, err) || !host::Flush(&m.file, err)) {
      DropMessage(&m);
      return HighWaterMarkResult::kWriteFailed;
    }
    if (host::RenameOpenFile(&m.file, name, err)) {
      // Cleared once renamed, so nothing afterwards deletes the file under its old temporary name.
      m.temp_path.clear();
      return host::Close(&m.file, err) ? HighWaterMarkResult::kWritten
                                       : HighWaterMarkResult::kWriteFailed;
    }
    DropMessage(&m);
    // Made by another program meanwhile: looked at below like any other.
    if (*err != host::kErrFileExists) return HighWaterMarkResult::kOpenFailed;
  }
  // Reached for an existing short file, or one that appeared while the file above was written. The
  // length is read again after opening, since it may have changed since the first look.
  host::File f;
  if (!host::Open(name, host::OpenMode::kReadWrite, &f, err)) {
    return HighWaterMarkResult::kOpenFailed;
  }
  int64_t length = host::FileLength(&f);
  int ignored;
  // A negative length means the size could not be read; it is reported as an I/O failure.
  if (length < 0) {
    host::Close(&f, &ignored);
    *err = host::kErrDeviceIo;
    return HighWaterMarkResult::kWriteFailed;
  }
  // Another writer may have completed it since the size check; it is then kept.
  if (length >= static_cast<int64_t>(StoredMessageHeader::kEncodedLength)) {
    host::Close(&f, &ignored);
    return HighWaterMarkResult::kKept;
  }
  // The file is under 190 bytes and the new content is longer than 190, so writing from offset 0
  // covers every old byte without truncating.
  if (!host::Seek(&f, 0, err) || !host::Write(&f, bytes, err)) {
    host::Close(&f, &ignored);
    return HighWaterMarkResult::kWriteFailed;
  }
  // A failed close is reported as a failed write.
  if (!host::Close(&f, err)) return HighWaterMarkResult::kWriteFailed;
  return HighWaterMarkResult::kWritten;
}

HighWaterMarkResult EnsureHighWaterMark(std::string_view directory,
                                        const StoredMessageHeader& addresses,
                                        std::string_view program,
                                        std::string_view identification,
                                        std::string_view month_string,
                                        int* err) {
  // Same as above, with the current local time as the message date.
  return EnsureHighWaterMark(directory, addresses, program, identification,
                             month_string, host::Now(), err);
}

namespace {

// These two strings also bound what RemoveAbandonedMessages deletes: only names with both this
// prefix and this suffix.
constexpr std::string_view kTempPrefix = ".msg-";
constexpr std::string_view kTempSuffix = ".tmp";
// Temporary names tried before a create is given up: names left by an
// earlier process that had this process's id.
constexpr int kTempNameTries = 100;

// The process id is read once and the counter rises across calls. Process 123 gets
// ".msg-123-1.tmp", then ".msg-123-2.tmp", so live writers never share a name.
std::string TempMessagePath(std::string_view directory) {
  static int count = 0;
  static const std::string process = DecimalText(host::ProcessId());
  std::string path(directory);
  path += kTempPrefix;
  path += process;
  path += '-';
  path += DecimalText(++count);
  path += kTempSuffix;
  return path;
}

}  // namespace

CreateResult CreateMessage(std::string_view directory, int first, int lowest,
                           NewMessage* m, int* err, size_t buffer_size) {
  *err = 0;
  m->directory.assign(directory.data(), directory.size());
  m->temp_path.clear();
  // The largest of first, lowest and 1: first 0 with lowest 2 gives 2.
  m->number = std::max({first, lowest, 1});
  // Checked before any file is opened, so a full area leaves nothing behind.
  if (m->number > kHighestMessageNumber) return CreateResult::kAreaFull;
  // A false return with *err still 0 means the file system cannot make an unnamed file, and
  // temporary names are used instead; a nonzero *err is a real failure.
  if (host::OpenUnnamed(directory, &m->file, err, buffer_size)) {
    return CreateResult::kCreated;
  }
  if (*err != 0) return CreateResult::kFailed;
  // Each try asks TempMessagePath for a fresh count; only a name that already exists leads to
  // another try, at most 100 in all.
  for (int tries = 0; tries < kTempNameTries; ++tries) {
    std::string path = TempMessagePath(directory);
    if (host::Open(path, host::OpenMode::kCreateNew, &m->file, err,
                   buffer_size)) {
      // Without locks on this file system a later run may take it for
      // abandoned: the rename then fails, and the article is kept.
      int ignored = 0;
      // The lock's result is ignored, so a file system without locks still gets the message
      // written.
      host::LockExclusive(&m->file, &ignored);
      m->temp_path = std::move(path);
      return CreateResult::kCreated;
    }
    if (*err != host::kErrFileExists) return CreateResult::kFailed;
  }
  return CreateResult::kFailed;
}

CreateResult FinishMessage(NewMessage* m, int* err) {
  // Written out before it is renamed, and renamed while still held, so a
  // run cleaning up the area never takes it for abandoned.
  if (!host::Flush(&m->file, err)) {
    DropMessage(m);
    return CreateResult::kFailed;
  }
  // Numbers are tried upward from m->number. Only "file exists" moves on; any other error drops
  // the message and returns at once.
  for (; m->number <= kHighestMessageNumber; ++m->number) {
    if (host::RenameOpenFile(
            &m->file, NewMessageFileName(m->directory, m->number), err)) {
      m->temp_path.clear();
      return host::Close(&m->file, err) ? CreateResult::kCreated
                                        : CreateResult::kFailed;
    }
    if (*err != host::kErrFileExists) {
      DropMessage(m);
      return CreateResult::kFailed;
    }
  }
  // The loop leaves number at 32768; it is set back to the last number tried.
  m->number = kHighestMessageNumber;
  DropMessage(m);
  return CreateResult::kAreaFull;
}

CreateResult WriteNewMessage(std::string_view directory, int first, int lowest,
                             std::string_view bytes, int* number, int* err) {
  NewMessage m;
  CreateResult r = CreateMessage(directory, first, lowest, &m, err);
  if (r == CreateResult::kCreated) {
    if (host::Write(&m.file, bytes, err)) {
      r = FinishMessage(&m, err);
    } else {
      DropMessage(&m);
      r = CreateResult::kFailed;
    }
  }
  *number = m.number;
  return r;
}

void DropMessage(NewMessage* m) {
  int ignored = 0;
  // An unnamed file has no temp_path and nothing to delete after the close; a temporary one is
  // deleted by name.
  host::Close(&m->file, &ignored);
  if (!m->temp_path.empty()) host::DeleteFile(m->temp_path, &ignored);
  m->temp_path.clear();
}

void RemoveAbandonedMessages(std::string_view directory) {
  // Files with the prefix and suffix that no process holds locked are deleted; the lock taken in
  // CreateMessage keeps a live writer's file.
  host::DeleteUnlockedFiles(directory, kTempPrefix, kTempSuffix);
}

}  // namespace gw
