#include "common/host_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/host_dir_cache.h"
#include "common/host_errors.h"
#include "common/text.h"

namespace host {

namespace internal {

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && gw::IsAsciiLetter(path[0]);
}

std::string UserDirPart(std::string_view path) {
  std::string dir = DirectoryPart(path);
  if (dir.empty() && HasDrive(path)) dir = path.substr(0, 2);
  return dir;
}

std::string UserLastComponent(std::string_view path) {
  int p = LastSeparator(path);
  if (p > 0) return std::string(path.substr(size_t(p)));
  if (HasDrive(path)) return std::string(path.substr(2));
  return std::string(path);
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path = dir;
  AppendHost(&path, name);
  return path;
}

void AppendHost(std::string* dir, std::string_view name) {
  if (!dir->empty() && dir->back() != '/') dir->push_back('/');
  dir->append(name);
}

void SplitHost(const std::string& path, std::string* dir, std::string* name) {
  size_t p = path.rfind('/');
  if (p == std::string::npos) {
    *dir = ".";
    *name = path;
  } else if (p == 0) {
    *dir = "/";
    *name = path.substr(1);
  } else {
    *dir = path.substr(0, p);
    *name = path.substr(p + 1);
  }
}

bool HostIsDir(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ErrorForPath(int e, const std::string& path) {
  if (e == ENOENT) {
    std::string dir, name;
    SplitHost(path, &dir, &name);
    return HostIsDir(dir) ? kErrFileNotFound : kErrPathNotFound;
  }
  return ErrorFromErrno(e);
}

}  // namespace internal

namespace {

// The value of DOSDRIVE_X for drive letter X, "" when it is unset.
std::string DriveVariable(char letter) {
  std::string var = "DOSDRIVE_";
  var.push_back(gw::AsciiUpper(letter));
  const char* v = std::getenv(var.c_str());
  return v == nullptr ? std::string() : std::string(v);
}

// The directory a drive letter stands for.
std::string DriveRoot(char letter) {
  std::string root = DriveVariable(letter);
  return root.empty() ? "/" : root;
}

}  // namespace

int LastSeparator(std::string_view path) {
  size_t p = path.find_last_of("\\/");
  return p == std::string_view::npos ? 0 : int(p) + 1;
}

char SeparatorFor(std::string_view path) {
  bool slash = path.find('/') != std::string_view::npos;
  bool backslash = path.find('\\') != std::string_view::npos;
  return (slash && !backslash) ? '/' : '\\';
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string r(path);
  if (!EndsWithSeparator(r)) r.push_back(SeparatorFor(r));
  return r;
}

std::string WithoutTrailingSeparator(std::string_view path) {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  return std::string(path);
}

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, size_t(LastSeparator(path))));
}

std::string HostPath(std::string_view path) {
  internal::PathNote note;
  return internal::HostPathNoting(path, &note);
}

namespace {

// The host directory a user path starts from ("" for a relative path) and
// its components, empty ones (doubled separators) left out.
std::string PathStart(std::string_view path,
                      std::vector<std::string_view>* comps) {
  std::string start;
  std::string_view rest = path;
  if (internal::HasDrive(path)) {
    start = DriveRoot(path[0]);
    rest = path.substr(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    start = "/";
  }
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j > i) comps->push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return start;
}

}  // namespace

std::string internal::HostPathAsWritten(std::string_view path) {
  if (path.empty()) return std::string();
  std::vector<std::string_view> comps;
  std::string host = PathStart(path, &comps);
  host.reserve(host.size() + path.size());
  for (std::string_view c : comps) AppendHost(&host, c);
  if (host.empty()) host = ".";
  return host;
}

std::string internal::HostPathNoting(std::string_view path, PathNote* note) {
  using internal::JoinHost;
  *note = PathNote();
  if (path.empty()) return std::string();
  std::vector<std::string_view> comps;
  std::string cur = PathStart(path, &comps);
  struct stat parent_stat;
  bool parent_known = false;  // parent_stat is that of cur, the last's parent
  // When every component but the last exists as written (the usual case),
  // only the last one needs looking up: one system call instead of one per
  // component.  An exact match is what the walk below would take as well.
  if (comps.size() > 1) {
    std::string parent = cur;
    parent.reserve(path.size() + cur.size());
    for (size_t k = 0; k + 1 < comps.size(); ++k) AppendHost(&parent, comps[k]);
    if (stat(parent.c_str(), &parent_stat) == 0 &&
        S_ISDIR(parent_stat.st_mode)) {
      cur = std::move(parent);
      comps.erase(comps.begin(), comps.end() - 1);
      parent_known = true;
    }
  }
  bool resolving = true;
  for (std::string_view c : comps) {
    *note = PathNote();
    const struct stat* cur_stat = parent_known ? &parent_stat : nullptr;
    parent_known = false;
    if (!resolving || c == "." || c == "..") {
      cur = JoinHost(cur, c);
      continue;
    }
    std::string candidate = JoinHost(cur, c);
    // A current listing of the directory tells a name it does not hold
    // without a system call (a run writing message after message into one
    // directory).
    const std::string dir = cur.empty() ? "." : cur;
    std::string found;
    if (cur_stat != nullptr &&
        internal::LookUpInCurrentListing(dir, *cur_stat, c, &found)) {
      note->listing_current = true;
      note->listed = !found.empty();
      if (found.empty()) {
        cur = std::move(candidate);
        resolving = false;
        continue;
      }
      cur = JoinHost(cur, found);
      continue;
    }
    struct stat st;
    if (lstat(candidate.c_str(), &st) == 0) {
      cur = std::move(candidate);
      continue;
    }
    const std::string variant = internal::CaseVariant(dir, c, cur_stat);
    note->listing_current = true;
    note->listed = !variant.empty();
    if (!variant.empty()) {
      cur = JoinHost(cur, variant);
      continue;
    }
    cur = std::move(candidate);
    resolving = false;
  }
  if (cur.empty()) cur = ".";
  return cur;
}

bool IsNullDevice(std::string_view path) {
  return gw::EqualsIgnoreCase(internal::UserLastComponent(path), "nul");
}

bool IsDosPath(std::string_view path) {
  return internal::HasDrive(path) ||
         path.find('\\') != std::string_view::npos ||
         path.find('/') == std::string_view::npos;
}

namespace {

// Drives whose hint has been given in this run, bit 0 for A:.
uint32_t hinted_drives = 0;

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// True when the user path exists; a name with wildcards exists when its
// directory does.
bool PathExists(std::string_view path) {
  struct stat st;
  if (HasWildcard(internal::UserLastComponent(path))) {
    return internal::HostIsDir(HostPath(internal::UserDirPart(path)));
  }
  return lstat(HostPath(path).c_str(), &st) == 0;
}

// The drive-named path beginning at `at` in `text`, up to the next blank.
std::string_view PathAt(std::string_view text, size_t at) {
  size_t end = text.find_first_of(" \t", at);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(at, end - at);
}

}  // namespace

std::string UnmappedDriveHint(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i + 1] != ':' || !gw::IsAsciiLetter(text[i])) continue;
    // A drive begins a word: "file C:\X", "'C:\UTIL\ARC.EXE a'".
    if (i > 0 && std::string_view(" \t'\"(").find(text[i - 1]) ==
                     std::string_view::npos) {
      continue;
    }
    const char letter = gw::AsciiUpper(text[i]);
    const uint32_t bit = uint32_t{1} << (letter - 'A');
    if ((hinted_drives & bit) != 0) continue;
    if (!DriveVariable(letter).empty()) continue;
    std::string_view path = PathAt(text, i);
    if (PathExists(path)) continue;
    // "...file C:\X.CFG?": the sentence mark is not part of the name.
    const size_t last = path.find_last_not_of("?!.,;:)'\"");
    if (last != std::string_view::npos && last + 1 < path.size() &&
        PathExists(path.substr(0, last + 1))) {
      continue;
    }
    hinted_drives |= bit;
    const std::string drive = std::string(1, letter) + ":";
    return "(drive " + drive + " is not mapped: set DOSDRIVE_" +
           std::string(1, letter) + " to the directory that stands for " +
           drive + ")";
  }
  return "";
}

void internal::ForgetDriveHints() { hinted_drives = 0; }

}  // namespace host
