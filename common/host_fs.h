// File-system operations on whole files and directories by their user
// paths: deleting, renaming, replacing, asking whether a file exists and how
// large it is, making a directory, and the free space of a file system.
//
// A rename never replaces another file (58, file already exists), not even
// one another program creates at the same moment; putting a
// new file in the place of an old one in one step is ReplaceFile.  The null
// device can be neither deleted nor renamed (75).  Each change is recorded
// in the directory cache (common/host_dir_cache.h).
#ifndef COMMON_HOST_FS_H_
#define COMMON_HOST_FS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_files.h"

namespace host {

bool DeleteFile(std::string_view path, int* err);
bool RenameFile(std::string_view from, std::string_view to, int* err);
// RenameFile for a file this run has open (and, as it is open, knows the
// place of): gives it the name `to`, never replacing a file, with fewer
// looks at the disk; an unnamed file (OpenUnnamed) is linked under `to`.
// The open file keeps its new name.
bool RenameOpenFile(File* f, std::string_view to, int* err);
// Puts `from` in the place of the existing file `to` in one step, so that at
// every moment one of the two holds the data.
bool ReplaceFile(std::string_view from, std::string_view to, int* err);
// True when path is empty or its attributes cannot be read: it names
// neither a file nor a directory.
bool FileMissing(std::string_view path);
bool DirectoryExists(std::string_view path);
// The run is done with directory `dir`: the listing kept of it to find
// names whatever their case (common/host_dir_cache.h) is dropped, so the
// memory of a run does not grow with the directories it has looked into.
// A later look into the directory lists it again.
void ForgetListing(std::string_view dir);
// True when path names a regular file (not a directory, device or pipe).
bool IsRegularFile(std::string_view path);
// Size of the file in bytes, -1 when it cannot be read.
int64_t FileSize(std::string_view path);
// What tells one state of a file from another: its size, last-write time
// and identity (device and inode).
struct FileStamp {
  int64_t size = -1;
  int64_t mtime_ns = 0;  // nanoseconds since the epoch
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};
// Fills *stamp for the file at path; false when it cannot be read.
bool StampFile(std::string_view path, FileStamp* stamp);
// Deletes the files of directory `dir` whose names begin with `prefix` and
// end with `suffix` (as written, hidden names included) that no open file
// holds a lock on (LockExclusive of common/host_files.h): what writers
// killed before they were done have left behind.  A file whose lock cannot
// be tried is left alone.  Returns how many were deleted.
int DeleteUnlockedFiles(std::string_view dir, std::string_view prefix,
                        std::string_view suffix);
// Creates a directory.
bool MakeDirectory(std::string_view path, int* err);
// Seconds since the last write of the file or directory; false when its
// attributes cannot be read.
bool FileAgeSeconds(std::string_view path, int64_t* seconds);
// Free bytes, in 64 bits, on the file system that holds the directory `dir`
// (a user path: "C:" is the directory drive C: maps to; "" the current
// directory).  False when it cannot be queried.
bool FreeSpace(std::string_view dir, uint64_t* bytes);
// Has the system put on the disk all that has been written to the file
// systems that hold the directories `dirs` (user paths; "" is the current
// directory): the files' data and their directory entries.  One syncfs per
// file system, however many of the directories it holds.  When it returns
// true, those files survive a crash or power cut.
bool SyncFileSystems(const std::vector<std::string>& dirs, int* err);

}  // namespace host

#endif  // COMMON_HOST_FS_H_
