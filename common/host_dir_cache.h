// The directory cache: the listings that let the host layer find a name
// whatever its letter case without reading a directory for every path.
//
// For each directory looked into, the cache holds its modification time
// when listed and what it held, compactly: every name's lower-case form is
// known by a 56-bit hash and the number of names of that form; the names
// themselves are kept only when spelt neither all in lower case nor all in
// upper case ("Mixed.Txt"), which is rare.  So a name the directory does
// not hold is told without a look at the disk, and a name whose form it
// holds is found with a look at its spellings: as written, then all in
// upper case, then mixed, then all in lower case (byte order, so an exact
// match wins and otherwise the variant first in byte order is taken).  A
// listing costs some 8 to 24 bytes a name, so a run writing a hundred
// thousand messages stays small.  A directory is known by its device and
// inode, so every spelling of its path shares one listing.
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

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::internal {

struct DirListing {
  struct timespec mtime {};
  // Open addressing, linear probing: each used slot holds a form's hash
  // (upper 56 bits, never 0) and how many names have that form (lower 8
  // bits; a count that reaches 255 stays there).  0 is a free slot.
  std::vector<uint64_t> slots;
  size_t used = 0;
  // Lower-case form -> its names in mixed case, in byte order.
  std::unordered_map<std::string, std::vector<std::string>> mixed;
};

// Records a name the directory has gained (one it did not hold) or lost.
void AddName(DirListing* listing, const std::string& name);
void RemoveName(DirListing* listing, const std::string& name);
// False when the listing holds no name of `name`'s lower-case form; true
// when it does (or, rarely, when another form shares its hash).
bool MayHold(const DirListing& listing, std::string_view name);
// The mixed-case spellings of `name`'s form the listing holds, in byte
// order; null when there are none.
const std::vector<std::string>* MixedSpellings(const DirListing& listing,
                                               std::string_view name);

// The name in host directory `dir` that equals `name` without regard to
// case (the first in byte order when several do, `name` itself when it
// exists), from a current listing.  "" when there is none or the directory
// cannot be read.  `dir_stat`, when not null, holds the attributes of `dir`
// the caller has just read (a directory's).
std::string CaseVariant(const std::string& dir, std::string_view name,
                        const struct stat* dir_stat = nullptr);

// When a current listing is held of directory `dir`, whose attributes are
// `dir_stat` (just read): sets `found` to `name` if the directory holds it
// as written, else to its case variant, else to "", and returns true.
// False, without a look at the disk, when no current listing is held.
bool LookUpInCurrentListing(const std::string& dir, const struct stat& dir_stat,
                            std::string_view name, std::string* found);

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

// Host directories where a file was looked for under a name written in
// another case than its own: files there are looked up at once, not first
// opened as written.
bool NamesInAnotherCase(const std::string& dir);
void NoteNamesInAnotherCase(const std::string& dir);

// Keeps `listing`, read just now, as that of the directory whose attributes
// are `dir_stat`.
void KeepListing(const struct stat& dir_stat, DirListing listing);
// Forgets every listing, or the one of the directory whose attributes are
// `dir_stat`.
void ForgetListings();
void ForgetListing(const struct stat& dir_stat);

}  // namespace host::internal

#endif  // COMMON_HOST_DIR_CACHE_H_
