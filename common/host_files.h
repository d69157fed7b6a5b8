// Open files: reading and writing through the host layer.
//
// A File is opened on a user path (mapped as common/host_paths.h describes),
// read and written in blocks, optionally through a write buffer of its own,
// and closed.  Every file open is registered, so that CloseAll can flush and
// close what is still open when a program ends.  The null device opens like
// a file: reads are empty and writes vanish.  Failures give back the error
// numbers of common/host_errors.h.
#ifndef COMMON_HOST_FILES_H_
#define COMMON_HOST_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class OpenMode {
  kRead,       // existing file, reading
  kWrite,      // writing at offset 0, created when missing, not truncated
  kTruncate,   // writing, created when missing, truncated
  kAppend,     // writing at the end, created when missing
  kReadWrite,  // reading and writing, created when missing, not truncated
  kReadWriteExisting,  // reading and writing an existing file, not
                       // truncated: fails with 53 when it is missing
  kCreateNew,  // writing, created by this open: fails with 58 when the name
               // exists (in any letter case), even when another program
               // creates it at the same moment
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
  std::string host_path;   // where it led on this host
  bool unnamed = false;    // made by OpenUnnamed and not named yet
  std::vector<char> wbuf;  // write buffer; empty means unbuffered
  size_t wused = 0;
  // Opened with a mode that creates: the directory whose entry for the
  // file Sync must still write out (emptied once it has).
  std::string unsynced_dir;
};

// Opens `path`.  `buffer_size` > 0 gives the file a write buffer of that many
// bytes (flushed when full and on Close).  On failure fills *err with the
// error number and returns false.
bool Open(std::string_view path, OpenMode mode, File* f, int* err,
          size_t buffer_size = 0);
// Opens a new file for writing in directory `dir` (a user path; "" is the
// current directory) that has no name yet: no one sees it in the directory
// until RenameOpenFile (common/host_fs.h) names it, and it vanishes when the
// process ends first, however it ends.  `f->name` is then `dir`.  False with
// *err 0 when this host or file system cannot make such files (the caller
// makes a named file instead), with *err set on any other failure.
bool OpenUnnamed(std::string_view dir, File* f, int* err,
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
// Flushes the write buffer and has the system put the file's data on the
// disk (fdatasync); for a file opened with a mode that creates, the entry in
// its directory as well (the directory is synced once).  When it returns
// true, what was written survives a crash or power cut.  The null device
// and other special files have nothing to sync.
bool Sync(File* f, int* err);
// Gives `to` the permission bits, owner and group of `from` (both open),
// as far as the process may: owner and group changes that are not
// permitted are left out; a failure to set the permission bits is an error.
bool TakeModeAndOwner(const File& from, File* to, int* err);
bool Seek(File* f, int64_t offset, int* err);
// Cuts the file to `length` bytes, dropping whatever its write buffer
// still holds (to take back a piece that could not be written whole).
bool Truncate(File* f, int64_t length, int* err);
// Length of the open file in bytes (0 for the null device), -1 on failure.
int64_t FileLength(File* f);
// The identity of an open file: two open files with equal identities are
// one file, whatever paths opened them (hard links, "." components, another
// letter case, a drive letter).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// False for the null device or a file that cannot be queried.
bool IdentityOf(const File& f, FileIdentity* id);
// An exclusive lock on an open file (flock), held until the file is closed
// or the process ends, however it ends: the system releases it, so a crash
// leaves no lock behind.  The file's bytes are not touched.
enum class LockResult {
  kLocked,  // this open file holds the lock now
  kBusy,    // another open file holds it, in this process or another
  kFailed,  // the system cannot lock the file; *err set
};
LockResult LockExclusive(File* f, int* err);
// Flushes and closes; the record can be opened again afterwards.
bool Close(File* f, int* err);
// Flushes and closes every file still open, ignoring errors.
void CloseAll();
bool IsOpen(const File& f);

namespace internal {
// Writes all n bytes to descriptor fd.
bool WriteAll(int fd, const char* data, size_t n, int* err);
// Tests take the path of a file system without unnamed files with false.
void AllowUnnamedFiles(bool allowed);
bool UnnamedFilesAllowed();
}  // namespace internal

}  // namespace host

#endif  // COMMON_HOST_FILES_H_
