// The directory cache: the listings that let the host layer find a name
// whatever its letter case without reading a directory for every path.
//
// For each directory looked into, the cache holds its modification time
// when listed and the names it held, grouped by their lower-case form; each
// group is kept in byte order, so its first name is the variant chosen when
// no name matches exactly.  A directory is known by its device and inode, so
// every spelling of its path shares one listing.
//
// A listing is read again when the directory's modification time has
// changed.  The run's own creates, renames and deletes keep a listing exact
// without reading it again (BeforeChange makes sure it is current, then
// AfterChange records the name added or removed), so writing thousands of
// files into one directory stays linear.  After another program has run,
// every listing is forgotten: it may have changed a directory within the
// resolution of its modification time.
#ifndef COMMON_HOST_DIR_CACHE_H_
#define COMMON_HOST_DIR_CACHE_H_

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::internal {

struct DirListing {
  struct timespec mtime {};
  // Lower-case form -> the names of that form, in byte order.
  std::unordered_map<std::string, std::vector<std::string>> names;
};

void AddName(DirListing* listing, const std::string& name);
void RemoveName(DirListing* listing, const std::string& name);

// The name in host directory `dir` that equals `name` without regard to
// case (the first in byte order when several do), from a current listing.
// Null when there is none or the directory cannot be read.  The pointer is
// valid until the cache next changes.  `dir_stat`, when not null, holds the
// attributes of `dir` the caller has just read (a directory's).
const std::string* CaseVariant(const std::string& dir, std::string_view name,
                               const struct stat* dir_stat = nullptr);

// When a current listing is held of the directory whose attributes are
// `dir_stat` (just read): sets `found` to `name` if the directory holds it
// as written, else to its case variant, else to "", and returns true.
// False, without a look at the disk, when no current listing is held.
bool LookUpInCurrentListing(const struct stat& dir_stat, std::string_view name,
                            std::string* found);

// Before the run creates, renames or deletes `host_path`: a listing held of
// its directory is made current.
void BeforeChange(const std::string& host_path);
// After the run created (added) or deleted (!added) `host_path`.
void AfterChange(const std::string& host_path, bool added);
// Before the run renames `from` to `to`: BeforeChange of both, with one
// look at a directory they share.
void BeforeRename(const std::string& from, const std::string& to);
// After the run renamed `from` to `to`: AfterChange of both, with one look
// at a directory they share.
void AfterRename(const std::string& from, const std::string& to);

// Keeps `listing`, read just now, as that of the directory whose attributes
// are `dir_stat`.
void KeepListing(const struct stat& dir_stat, DirListing listing);
// Forgets every listing.
void ForgetListings();

}  // namespace host::internal

#endif  // COMMON_HOST_DIR_CACHE_H_
