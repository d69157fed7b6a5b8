#include "batchheader/header_tool.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/command_line.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/text.h"

namespace hedrel {
namespace {

// The value -a yields when it is absent; an -a with no text after it yields
// "" and so still counts as present.
constexpr std::string_view kAbsent = "\x01";

void UnexpectedError(int err, std::string_view path, int* exit_code) {
  const std::string message =
      "Unexpected error " + gw::HexText(static_cast<uint32_t>(err)) +
      "H while processing " + std::string(path) + " - skipping!";
  host::ConsoleLine(message);
  gw::HintUnmappedDrive(message);
  *exit_code = kExitUnexpected;
}

// Copies the rest of `from` into `to` in blocks of kCopyBlock bytes.
bool CopyRest(host::File* from, host::File* to, int* err) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    size_t got = 0;
    if (!host::Read(from, block.data(), block.size(), &got, err)) return false;
    if (got == 0) return true;
    if (!host::Write(to, block.data(), got, err)) return false;
  }
}

// True when the file needs more room for its copy than the drive has left.
bool LacksSpace(const HeaderToolSettings& s, int64_t length,
                FreeSpaceFn free_space) {
  uint64_t bytes = 0;
  // The copy is made in the mask's directory: its file system is the one
  // that must have room.
  if (free_space == nullptr || !free_space(s.dir_prefix, &bytes)) {
    return false;
  }
  const int64_t free = static_cast<int64_t>(
      std::min<uint64_t>(bytes, std::numeric_limits<int64_t>::max()));
  const int64_t header = static_cast<int64_t>(kHeaderLine.size());
  return s.add_mode ? free - header < length : free < length;
}

// Opens the batch at `path` for reading.  False, with the file closed and
// anything worth telling reported, when the batch is passed over: it cannot
// be opened or measured, it is shorter than the header line, or its drive
// lacks the room for the copy.
bool OpenBatch(const HeaderToolSettings& s, const std::string& path,
               FreeSpaceFn free_space, host::File* file, int* exit_code) {
  int err = 0;
  // The batch is only read: its replacement comes from the temporary copy.
  if (!host::Open(path, host::OpenMode::kRead, file, &err)) {
    UnexpectedError(err, path, exit_code);
    return false;
  }
  const int64_t length = host::FileLength(file);
  if (length < 0) {
    host::Close(file, &err);
    UnexpectedError(host::kErrDeviceIo, path, exit_code);
    return false;
  }
  if (length < static_cast<int64_t>(kHeaderLine.size())) {
    host::Close(file, &err);
    return false;
  }
  if (LacksSpace(s, length, free_space)) {
    host::Close(file, &err);
    host::ConsoleLine("Not enough disk space to copy file " + path);
    host::ConsoleLine("Clear some disk space and try again!");
    *exit_code |= kExitNoSpaceBit;
    return false;
  }
  return true;
}

// Reads the first bytes of the open batch and tells whether they are the
// header line.  False (reported, the file closed) when they cannot be read.
bool ReadHead(host::File* file, const std::string& path, bool* has_header,
              int* exit_code) {
  char head[kHeaderLine.size()];
  int err = 0;
  if (!host::ReadExact(file, head, sizeof head, &err)) {
    int ignored = 0;
    host::Close(file, &ignored);
    UnexpectedError(err, path, exit_code);
    return false;
  }
  *has_header = std::string_view(head, sizeof head) == kHeaderLine;
  return true;
}

// Writes the batch, with the header line added or taken away, into the
// temporary copy `temp`, announcing the change.  Both files are closed
// afterwards; false with *err when a step fails.
bool WriteCopy(const HeaderToolSettings& s, host::File* file,
               const std::string& path, const std::string& temp, int* err) {
  int ignored = 0;
  host::DeleteFile(temp, &ignored);
  host::File copy;
  bool ok = host::Open(temp, host::OpenMode::kTruncate, &copy, err);
  // The copy will take the batch's place: it gets the batch's permissions,
  // owner and group before any byte of the batch is in it.
  if (ok) ok = host::TakeModeAndOwner(*file, &copy, err);
  if (ok && s.add_mode) {
    ok = host::Write(&copy, kHeaderLine, err) && host::Seek(file, 0, err);
    if (ok) host::ConsoleLine("Adding header to file " + path);
  } else if (ok) {
    host::ConsoleLine("Removing header from file " + path);
  }
  if (ok) ok = CopyRest(file, &copy, err);
  if (ok) ok = host::Close(&copy, err);
  if (ok) ok = host::Close(file, err);
  if (!ok) {
    int ignored_close = 0;
    if (host::IsOpen(copy)) host::Close(&copy, &ignored_close);
    if (host::IsOpen(*file)) host::Close(file, &ignored_close);
  }
  return ok;
}

// Runs the compression command on the file; sets exit code 3 on failure.
void RunCompressor(const HeaderToolSettings& s, const std::string& path,
                   int* exit_code) {
  const std::string command = s.compress_command + " " + path;
  host::ConsoleLine("Executing:  " + command);
  host::ConsoleLine();
  host::ConsoleFlush();
  // A bare name that begins with "-" would read as a switch of the program.
  const std::string argument = path.starts_with('-') ? "./" + path : path;
  const int result = host::RunProgram(s.compress_command, {argument});
  host::ConsoleLine();
  if (result < 0) {
    // The number is printed as a number field: sign, digits, one space.
    const std::string message = "Error " + gw::SignPaddedDecimal(result) + " " +
                                " in executing '" + command + "'";
    host::ConsoleLine(message);
    gw::HintUnmappedDrive(message);
    *exit_code = kExitCompressor;
  } else if (result > 0) {
    host::ConsoleLine("Compression program returned error" +
                      gw::SignPaddedDecimal(result));
    *exit_code = kExitCompressor;
  }
}

}  // namespace

bool ReadSwitches(std::string_view line, HeaderToolSettings* s) {
  s->file_mask = gw::FindSwitchCaseKept(line, 'f', "");
  if (s->file_mask.empty()) return false;
  DeriveMaskParts(s->file_mask, &s->dir_prefix, &s->drive_prefix);
  s->add_mode = gw::FindSwitchCaseKept(line, 'a', kAbsent) != kAbsent;
  s->compress_command = gw::FindSwitchCaseKept(line, 'c', "");
  s->compress_command = gw::CompressorCommand(s->compress_command);
  return true;
}

void DeriveMaskParts(std::string_view mask, std::string* dir_prefix,
                     std::string* drive_prefix) {
  const bool has_drive = mask.size() >= 2 && mask[1] == ':';
  *dir_prefix = host::DirectoryPart(mask);
  if (has_drive && dir_prefix->size() < 2) *dir_prefix = mask.substr(0, 2);
  *drive_prefix = has_drive ? std::string(mask.substr(0, 2)) : std::string();
}

std::string TempPath(const HeaderToolSettings& s) {
  return s.dir_prefix + std::string(kTempName);
}

bool IsTempName(std::string_view name) {
  return gw::EqualsIgnoreCase(name, kTempName);
}

FileOutcome TreatFile(const HeaderToolSettings& s, std::string_view name,
                      FreeSpaceFn free_space, int* exit_code) {
  const std::string path = s.dir_prefix + std::string(name);
  host::File file;
  if (!OpenBatch(s, path, free_space, &file, exit_code)) {
    return FileOutcome::kNext;
  }
  bool has_header = false;
  if (!ReadHead(&file, path, &has_header, exit_code)) {
    return FileOutcome::kNext;
  }
  int err = 0;
  if (s.add_mode != has_header) {
    const std::string temp = TempPath(s);
    if (!WriteCopy(s, &file, path, temp, &err)) {
      UnexpectedError(err, path, exit_code);
      return FileOutcome::kNext;
    }
    // The copy takes the batch's place in one step: should that fail, the
    // batch is still there as it was.  The run stops, and says so in its
    // exit code too: the files after this one are left untreated.
    if (!host::ReplaceFile(temp, path, &err)) {
      host::ConsoleLine(
          "Unable to rename temporary file back to original filename - "
          "aborting!");
      *exit_code = kExitUnexpected;
      return FileOutcome::kAbort;
    }
  } else {
    host::Close(&file, &err);
  }

  if (!s.compress_command.empty()) RunCompressor(s, path, exit_code);
  return FileOutcome::kNext;
}

}  // namespace hedrel
