// The host layer: the only code of the suite that talks to the operating
// system.  It gives the programs the DOS services they were written for.
//
// Paths.  Program logic keeps a path as the text the user gave (messages show
// it that way) and hands it to these functions, which map it at the boundary:
//   * "\" and "/" both separate components;
//   * a leading drive "X:" stands for the directory named by the environment
//     variable DOSDRIVE_X (upper-case letter), or "/" when that is unset;
//     "X:name" is relative to that directory as well;
//   * every component of an existing file or directory is found whatever its
//     letter case (an exact match wins; among several case variants the one
//     first in byte order is taken), and a file created under a name that
//     exists in another case is that existing file.  Directory listings used
//     for this are cached for the run and kept up to date by the run's own
//     creates, renames and deletes, so writing thousands of files into one
//     directory stays linear; a listing is read again when the directory's
//     modification time has changed and after every RunProgram;
//   * "NUL" in any case, alone or as the last component, is the null device:
//     reads are empty, writes vanish, and "dir\NUL" opens exactly when "dir"
//     exists.
//
// Errors.  Failures come back as the run-time error numbers that the
// programs print in their "(Err =" messages: 53 file not found, 76 path not
// found, 61 disk full, 70 permission denied, 67 too many files, 57 device I/O
// error, 64 bad file name, 75 path or file access error, 62 input past end,
// 58 file already exists (a rename never replaces another file).
//
// Console.  Standard output; every line is ended by CR LF and written out as
// soon as it is complete.
#ifndef COMMON_HOST_H_
#define COMMON_HOST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Run-time error numbers.
enum : int {
  kErrIllegalFunction = 5,
  kErrOutOfMemory = 7,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrFileExists = 58,
  kErrDiskFull = 61,
  kErrPastEnd = 62,
  kErrBadFileName = 64,
  kErrTooManyFiles = 67,
  kErrDeviceUnavailable = 68,
  kErrPermissionDenied = 70,
  kErrPathAccess = 75,
  kErrPathNotFound = 76,
};

// ---------------------------------------------------------------- paths

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// 1-based position of the last "\" or "/", 0 when there is none.
int LastSeparator(std::string_view path);
// The separator to append to `path` when joining: "/" when the path holds a
// "/" and no "\", so Linux paths stay Linux paths; "\" otherwise.
char SeparatorFor(std::string_view path);
// True when the path ends with either separator.
bool EndsWithSeparator(std::string_view path);
// The host path for a user path (drive mapped, separators turned to "/",
// existing components found without regard to case).  Components that do
// not exist are kept as written.  "" maps to "".
std::string HostPath(std::string_view path);
// True when the last component of the path is the null device.
bool IsNullDevice(std::string_view path);

// ---------------------------------------------------------------- files

enum class OpenMode {
  kRead,       // existing file, reading
  kWrite,      // writing at offset 0, created when missing, not truncated
  kTruncate,   // writing, created when missing, truncated
  kAppend,     // writing at the end, created when missing
  kReadWrite,  // reading and writing, created when missing, not truncated
};

// An open file.  While it is open its address is registered with the host
// layer (so CloseAll can flush and close it at exit), so it cannot be copied
// or moved; one that goes out of scope while open is closed (errors
// ignored), and opening it again closes it first.
struct File {
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();
  int fd = -1;
  bool null_device = false;
  std::string name;        // the path as the user gave it
  std::vector<char> wbuf;  // write buffer; empty means unbuffered
  size_t wused = 0;
};

// Opens `path`.  `buffer_size` > 0 gives the file a write buffer of that many
// bytes (flushed when full and on Close).  On failure fills *err with the
// error number and returns false.
bool Open(std::string_view path, OpenMode mode, File* f, int* err,
          size_t buffer_size = 0);
// Reads up to n bytes; *got is 0 at the end of the file.
bool Read(File* f, char* buf, size_t n, size_t* got, int* err);
// Reads exactly n bytes or fails with 62 (input past end).
bool ReadExact(File* f, char* buf, size_t n, int* err);
// Writes n bytes (through the write buffer when the file has one).
bool Write(File* f, const char* data, size_t n, int* err);
inline bool Write(File* f, std::string_view s, int* err) {
  return Write(f, s.data(), s.size(), err);
}
bool Flush(File* f, int* err);
bool Seek(File* f, int64_t offset, int* err);
// Cuts the file to `length` bytes, dropping whatever its write buffer
// still holds (to take back a piece that could not be written whole).
bool Truncate(File* f, int64_t length, int* err);
// Length of the open file in bytes (0 for the null device), -1 on failure.
int64_t FileLength(File* f);
// Flushes and closes; the record can be opened again afterwards.
bool Close(File* f, int* err);
// Flushes and closes every file still open, ignoring errors.
void CloseAll();
bool IsOpen(const File& f);

bool DeleteFile(std::string_view path, int* err);
bool RenameFile(std::string_view from, std::string_view to, int* err);
// Puts `from` in the place of the existing file `to` in one step, so that at
// every moment one of the two holds the data.
bool ReplaceFile(std::string_view from, std::string_view to, int* err);
// True when path is empty or its attributes cannot be read.
bool FileMissing(std::string_view path);
// True when path is empty or names neither a file nor a directory.
bool PathMissing(std::string_view path);
bool DirectoryExists(std::string_view path);
// Size of the file in bytes, -1 when it cannot be read.
int64_t FileSize(std::string_view path);
// Creates a directory (used by tests and the demo).
bool MakeDirectory(std::string_view path, int* err);

// ---------------------------------------------------------- directory search

// One ordinary file found by a search.  Names beginning with "." count as
// hidden and are never found; directories are never found.
struct FoundFile {
  std::string name;
  uint32_t size = 0;
  int year = 1980, month = 1, day = 1;  // last write, local time
  int hour = 0, minute = 0, second = 0;
  int64_t mtime_ns = 0;  // last write, nanoseconds since the epoch
};

// A directory search in progress.  Matches are delivered in byte order of
// their names, so runs are repeatable.
struct DirSearch {
  std::vector<FoundFile> matches;
  size_t next = 0;
  FoundFile current;
};

// Result codes of the searches.
enum : int {
  kFound = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kNoMoreFiles = 18,
};

// Starts a search for `pattern`, a path whose last component may hold the
// wildcards "*" and "?" (matched without regard to case; "*.*" matches every
// name).  Returns 0 with the first match in s->current, 3 when the directory
// does not exist, 18 when nothing matches, -1 for an empty pattern.
int FindFirst(std::string_view pattern, DirSearch* s);
// 0 with the next match in s->current, or 18.
int FindNext(DirSearch* s);
// DOS wildcard match of one name, without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---------------------------------------------------------------- programs

// Runs a program directly, never through a shell, and waits for it.
// `command` is the program path (mapped like any path), then after the first
// space the argument text, split at runs of spaces and tabs.  Each entry of
// `paths` is then appended as one argument of its own (mapped to its host
// path), whatever it holds.  Returns the exit code 0-255 (a program killed by
// a signal gives 128 + the signal), -1 for an empty command, and when the
// program cannot be started 0xFF00 + the DOS error code read as a signed
// 16-bit value: -254 (0xFF02) not found, -251 (0xFF05) access denied.
int RunProgram(std::string_view command,
               const std::vector<std::string>& paths = {});

// The command line as typed: the arguments joined with single spaces.
std::string CommandTail(int argc, char** argv);
std::string GetEnv(const char* name);

// ---------------------------------------------------------------- clocks

struct LocalTime {
  int year, month, day;  // four-digit year, 1-12, 1-31
  int hour, minute, second, hundredths;
  int weekday;  // 0 Sunday .. 6 Saturday
};
LocalTime Now();
// Hundredths of a second since local midnight.
int32_t Centiseconds();
// Timer ticks since local midnight (about 18.2 a second).
int32_t ClockTicks();
// Free bytes, in 64 bits, on the file system that holds the directory `dir`
// (a user path: "C:" is the directory drive C: maps to; "" the current
// directory).  False when it cannot be queried.
bool FreeSpace(std::string_view dir, uint64_t* bytes);

// ---------------------------------------------------------------- console

// Writes text to the console without ending the line.
void ConsoleWrite(std::string_view text);
// Writes text and CR LF.
void ConsoleLine(std::string_view text = "");
void ConsoleFlush();
// Flushes the console, closes every open file and ends the process.
[[noreturn]] void Exit(int code);

// ---------------------------------------------------------------- testing

// Operations that the fault hook can make fail.
enum class Op { kOpen, kRead, kWrite, kRename, kDelete };
// Called before each operation with the path as the user gave it; a non-zero
// return makes the operation fail with that error number.
using FaultHook = int (*)(Op op, std::string_view path);
void SetFaultHook(FaultHook hook);
// Maps an errno value onto a run-time error number.
int ErrorFromErrno(int e);

}  // namespace host

#endif  // COMMON_HOST_H_
