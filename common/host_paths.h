// Paths as the user writes them, and where they lead on this host.
//
// Program logic keeps a path as the text the user gave (messages show it that
// way) and hands it to the host layer, which maps it at the boundary:
//   * "\" and "/" both separate components;
//   * a leading drive "X:" stands for the directory named by the environment
//     variable DOSDRIVE_X (upper-case letter), or "/" when that is unset;
//     "X:name" is relative to that directory as well;
//   * every component of an existing file or directory is found whatever its
//     letter case (an exact match wins; among several case variants the one
//     first in byte order is taken), and a file created under a name that
//     exists in another case is that existing file.  The listings used for
//     this are those of the directory cache (common/host_dir_cache.h);
//   * "NUL" in any case, alone or as the last component, is the null device:
//     reads are empty, writes vanish, and "dir\NUL" opens exactly when "dir"
//     exists.
//
// A DOS configuration run without its drives mapped reads every "C:\..." as
// "/...", where nothing is found.  The first failure that names such a path
// is followed by one hint line (UnmappedDriveHint), once per drive and run.
#ifndef COMMON_HOST_PATHS_H_
#define COMMON_HOST_PATHS_H_

#include <string>
#include <string_view>

namespace host {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// 1-based position of the last "\" or "/", 0 when there is none.
int LastSeparator(std::string_view path);
// The separator to append to `path` when joining: "/" when the path holds a
// "/" and no "\", so Linux paths stay Linux paths; "\" otherwise.
char SeparatorFor(std::string_view path);
// True when the path ends with either separator.
bool EndsWithSeparator(std::string_view path);
// The path as a directory to join names to: SeparatorFor(path) appended
// unless it already ends with a separator ("" gives "\").
std::string WithTrailingSeparator(std::string_view path);
// The path without the one separator it ends with, if any.
std::string WithoutTrailingSeparator(std::string_view path);
// The directory part of a path: everything up to and including its last
// separator, "" when it holds none ("in\*.UUT" gives "in\").
std::string DirectoryPart(std::string_view path);
// The host path for a user path (drive mapped, separators turned to "/",
// existing components found without regard to case).  Components that do
// not exist are kept as written.  "" maps to "".
std::string HostPath(std::string_view path);
// True when the last component of the path is the null device.
bool IsNullDevice(std::string_view path);
// True when the path is written the DOS way: it begins with a drive, holds a
// "\", or holds no "/" at all.  "/srv/bbs/msg/" and "msg/a1/" are Linux
// paths.
bool IsDosPath(std::string_view path);

// For the text of a failure: when it names a path "X:..." (a word beginning
// with a drive letter and ":") that does not exist, on a drive without
// DOSDRIVE_X, the line
//   (drive X: is not mapped: set DOSDRIVE_X to the directory that stands for
//   X:)
// the first time for that drive in the run; "" otherwise.  A name whose last
// component holds wildcards exists when its directory does; sentence marks
// after the name (as in "...file C:\X.CFG?") are not taken as part of it.
std::string UnmappedDriveHint(std::string_view text);

// Helpers of the host layer's own files.
namespace internal {
// True when the path begins with a drive letter and ":".
bool HasDrive(std::string_view path);
// The directory part of a user path (everything up to its last separator,
// or the drive prefix), "" when it has none.
std::string UserDirPart(std::string_view path);
// The last component of a user path (after its separator or drive prefix).
std::string UserLastComponent(std::string_view path);
// Host path `dir` joined with `name` by "/", as a new string or in place.
std::string JoinHost(const std::string& dir, std::string_view name);
void AppendHost(std::string* dir, std::string_view name);
// Directory part ("." when none, "/" for the root) and last component of a
// host path.
void SplitHost(const std::string& path, std::string* dir, std::string* name);
bool HostIsDir(const std::string& host_path);
// What HostPathNoting learnt of the last component on the way.
struct PathNote {
  // It was looked up in the listing of its directory, made current on the
  // way: a change right after needs no BeforeChange.
  bool listing_current = false;
  // That listing holds it (as written or in another case): a create that
  // opens it adds no name.
  bool listed = false;
};
// HostPath, also telling what it learnt of the last component.
std::string HostPathNoting(std::string_view path, PathNote* note);
// The host path of a user path whose every component is written as it is
// named: the drive mapped and the separators turned to "/", no lookup.
std::string HostPathAsWritten(std::string_view path);
// Forgets which drives have had their hint (for tests).
void ForgetDriveHints();
// The error number of a failed operation (errno `e`) on host path `path`:
// a missing name is "file not found" in an existing directory, "path not
// found" otherwise.
int ErrorForPath(int e, const std::string& path);
}  // namespace internal

}  // namespace host

#endif  // COMMON_HOST_PATHS_H_
