/*
 * Decides which numbered messages of an area are new and which of them are exported. LookAtArea
 * uses ScanArea's listing to set the area's state: -1 for bad, 1 for no messages, otherwise the
 * highest message number. OpenHighWaterMark makes sure 1.msg exists, reads its two mark slots and
 * closes it again. SelectMessage then opens each candidate number, reads it once and returns
 * kSkip, kExport or kUnreadable. Only kExport leaves the file open and the message filled in.
 */
#include "exporter/area_scan.h"

#include <algorithm>

#include "common/charset.h"
#include "common/config_reader.h"
#include "common/file_list.h"
#include "common/stored_message.h"
#include "common/text.h"
#include "exporter/article_convert.h"

namespace ferrit {

namespace {

// A message number read from a file name; names above the highest
// possible number count as one above it.
int NumberOfName(std::string_view name) {
  // Reading stops at the first non-digit, so a name with no leading digit gives 0 and never
  // becomes the highest number.
  int32_t n = 0;
  for (char ch : name) {
    if (!gw::IsAsciiDigit(ch)) break;
    // The value is clamped at every step, so n*10 never overflows and longer digit runs stay one
    // above the limit. For example, "40000" builds 4000 and then clamps to the limit plus one.
    n = std::min<int32_t>(n * 10 + (ch - '0'), gw::kHighestMessageNumber + 1);
  }
  return n;
}

using gw::ErrMessage;

// A message that cannot be read or written is reported; the high-water mark
// stays below it, so the next run tries it again.
Selection Unreadable(gw::GatewayLog* log, const std::string& message) {
  gw::ReportError(log, message);
  return Selection::kUnreadable;
}

// A negative state makes RunArea pass over the area for the rest of the run.
void MarkBad(AreaEntry* area, gw::GatewayLog* log) {
  area->state = -1;
  gw::ReportError(log, "Invalid message path " + area->directory);
}

}  // namespace

gw::ListResult ScanArea(std::string_view directory, int* highest,
                        int* file_count, bool* beyond) {
  const gw::FileList list =
      gw::ListFiles(std::string(directory) + "*.msg", gw::ListOrder::kByName);
  *highest = 0;
  *beyond = false;
  for (const std::string& name : list.names) {
    const int n = NumberOfName(name);
    // Clamped numbers are counted among the files but never raise the highest number.
    if (n > gw::kHighestMessageNumber) {
      *beyond = true;
    } else {
      *highest = std::max(*highest, n);
    }
  }
  *file_count = static_cast<int>(list.names.size());
  return list.result;
}

AreaState LookAtArea(AreaEntry* area, gw::GatewayLog* log, int* file_count) {
  // The directory is kept with its trailing separator because file names are appended to it, so
  // the separator is stripped only for this check.
  if (host::FileMissing(host::WithoutTrailingSeparator(area->directory))) {
    MarkBad(area, log);
    return AreaState::kBad;
  }
  int highest = 0;
  bool beyond = false;
  if (ScanArea(area->directory, &highest, file_count, &beyond) ==
      gw::ListResult::kNoDirectory) {
    MarkBad(area, log);
    return AreaState::kBad;
  }
  if (beyond) {
    gw::ReportError(log, "Messages numbered above 32767 in " + area->directory +
                             " cannot be exported");
  }
  // No file listed leaves the highest number 0.
  if (highest < 1) {
    area->state = 1;
    return AreaState::kNoMessages;
  }
  area->state = static_cast<int16_t>(highest);
  return AreaState::kScanned;
}

GateInfo ReadGateInfo(std::string_view directory, gw::GatewayLog* log) {
  GateInfo info;
  const std::string path = std::string(directory) + "GateInfo";
  gw::ConfigReader reader;
  int err = 0;
  if (!gw::OpenConfig(path, &reader, &err)) return info;
  std::string line;
  const bool have_line = gw::NextConfigLine(&reader, &line, &err);
  gw::CloseConfig(&reader);
  if (!have_line) return info;
  // Word 1 is the domain, so this cap keeps at most kMaxGateZones zones. Words beyond the cap are
  // dropped without a report.
  const int words = std::min(gw::WordCount(line), kMaxGateZones + 1);
  for (int i = 2; i <= words; ++i) {
    const std::string word = gw::Word(line, i);
    const int16_t zone = gw::ParseInt16Wrapped(word);
    if (zone != 0) {
      info.zones.push_back(zone);
    } else {
      gw::ReportError(log, "Bad Zone number (\"" + word + "\") in " + path);
    }
  }
  // A line with no usable zone leaves the domain empty.
  if (!info.zones.empty()) info.domain = gw::Word(line, 1);
  return info;
}

bool OpenHighWaterMark(std::string_view directory,
                       std::string_view month_string, HighWaterMark* mark,
                       gw::Failure* failure) {
  mark->path = std::string(directory) + "1.msg";
  int err = 0;
  const gw::HighWaterMarkResult made =
      gw::EnsureHighWaterMark(directory, gw::StoredMessageHeader(),
                              kProgramName, kBanner, month_string, &err);
  // A failed write and a failed open give different messages, but both end with exit code
  // kExitHighWaterMark.
  if (made == gw::HighWaterMarkResult::kWriteFailed) {
    return gw::Fail(failure, kExitHighWaterMark,
                    gw::ErrMessage(err, "Can't write to file " + mark->path));
  }
  gw::StoredMessageHeader header;
  if (made == gw::HighWaterMarkResult::kOpenFailed ||
      !host::Open(mark->path, host::OpenMode::kReadWrite, &mark->file, &err) ||
      !gw::ReadHeader(&mark->file, &header, &err)) {
    return gw::Fail(failure, kExitHighWaterMark,
                    gw::ErrMessage(err, "Can't open file " + mark->path));
  }
  // The file is closed at once. The new mark is written later, either journaled or through
  // WriteMark.
  mark->slots[0] = header.reply_to;
  mark->slots[1] = header.next_reply;
  host::Close(&mark->file, &err);
  return true;
}

Selection SelectMessage(const AreaEntry& area, int n, int max_length,
                        gw::GatewayLog* log, host::File* file,
                        ExportMessage* message,
                        const gw::BoardCharset* charset) {
  constexpr int64_t kHeader = gw::StoredMessageHeader::kEncodedLength;
  const std::string name = gw::DecimalText(n) + ".msg";
  const std::string path = area.directory + name;
  int err = 0;
  // The file is opened for writing as well, since an exported message is rewritten in place later.
  if (!host::Open(path, host::OpenMode::kReadWriteExisting, file, &err)) {
    // A number without a message file, or a directory of that name, is
    // passed over.
    if (err == host::kErrFileNotFound || err == host::kErrPathNotFound ||
        host::FileMissing(path) || host::DirectoryExists(path)) {
      return Selection::kSkip;
    }
    return Unreadable(log, ErrMessage(err, "Can't open file " + path));
  }
  const int64_t length = host::FileLength(file);
  if (length < 0) {
    return Unreadable(log, ErrMessage(host::kErrDeviceIo,
                                      "Error reading input file " + path));
  }
  // A null message is skipped rather than counted as unreadable, so the high-water mark moves past
  // it.
  if (length <= kHeader) {
    host::ConsoleLine(name + " is a null message");
    return Selection::kSkip;
  }
  // The whole message in one read, or its header alone when it is too long
  // to be exported.
  std::string& bytes = message->text;
  // A message that is too long gets only its header read, which is enough to check Sent. For
  // example, with max_length 8000, a 9000-byte message reads just kHeader bytes.
  bytes.resize(size_t(length <= max_length ? length : kHeader));
  gw::StoredMessageHeader header;
  if (!host::ReadExact(file, bytes.data(), bytes.size(), &err) ||
      !header.DecodeFrom(bytes)) {
    return Unreadable(log, ErrMessage(err, "Error reading input file " + path));
  }
  // The Sent check comes first, so an already-sent long message is not reported as too long.
  if ((header.attribute & gw::kAttrSent) != 0) return Selection::kSkip;
  if (length > max_length) {
    gw::ReportError(log, "Msg" + gw::SignPaddedDecimal(n) + " in " +
                             area.newsgroup + " is too long (" +
                             gw::DecimalText(length) + ")");
    return Selection::kSkip;
  }
  const std::string_view from(header.from_name.data(), header.from_name.size());
  std::string author = gw::Trim(gw::AddressSafe(from));
  if (charset == nullptr && author.empty()) return Selection::kSkip;
  // After this, message->text holds the body alone, which is what MessageTextCharset looks in for
  // the declared set.
  bytes.erase(0, size_t(kHeader));
  if (charset != nullptr) {
    // The name in the set the text declares, else the board's.
    author = gw::Trim(gw::AddressSafe(gw::AsciiForm(gw::DecodeToUtf8(
        gw::CutAtNul(from),
        gw::MessageTextCharset(message->text, charset->iconv_name)))));
    if (author.empty()) return Selection::kSkip;
  }
  // These fields are filled only on kExport, and *file stays open until ExportOne closes it.
  message->have_text = true;
  message->file = file;
  message->path = path;
  message->number = n;
  message->length = length;
  message->header = header;
  message->author = std::move(author);
  message->newsgroup = area.newsgroup;
  message->directory = area.directory;
  return Selection::kExport;
}

}  // namespace ferrit
