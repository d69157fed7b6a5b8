/*
 * Lists one directory with readdir and returns its ordinary, non-hidden files that match the
 * wildcard last component of a pattern, sorted by name. While reading, it records every name into
 * a fresh DirListing stamped with the modification time from the stat taken before the read, then
 * hands that listing to the directory cache. The cache can later answer name lookups without
 * system calls.
 */
#include "common/host_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/host_dir_cache.h"
#include "common/host_errors.h"
#include "common/host_paths.h"
#include "common/host_wildcard.h"

namespace host {

namespace {

FoundFile Found(const std::string& name, const struct stat& st) {
  FoundFile f;
  f.name = name;
  // Whole seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
  f.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return f;
}

}  // namespace

SearchEnd SearchFiles(std::string_view pattern, std::vector<FoundFile>* found,
                      int* code, SearchDetail detail) {
  found->clear();
  *code = 0;
  if (pattern.empty()) {
    *code = -1;
    return SearchEnd::kFailed;
  }
  // "in\*.UUT" splits into "in\" and "*.UUT"; a pattern with no directory part searches ".".
  std::string dir_text = internal::UserDirPart(pattern);
  std::string name_pattern = internal::UserLastComponent(pattern);
  std::string dir = dir_text.empty() ? "." : HostPath(dir_text);
  struct stat dst;
  if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
    return SearchEnd::kNoDirectory;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    // Only a permission failure reports a DOS code; other open failures count as a missing
    // directory.
    if (errno != EACCES) return SearchEnd::kNoDirectory;
    *code = kErrIllegalFunction;  // DOS: access denied
    return SearchEnd::kFailed;
  }
  internal::DirListing fresh;
  fresh.mtime = dst.st_mtim;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Every name, hidden or not, goes into the listing before filtering, so the cached listing is
    // complete.
    internal::AddName(&fresh, n);
    // A pattern ending in a separator has an empty name part: it matches nothing but still
    // refreshes the listing.
    if (n[0] == '.' || name_pattern.empty()) continue;
    if (!WildcardMatch(name_pattern, n)) continue;
    // Only an entry the directory itself reports as a regular file skips the stat; unknown types
    // and symlinks fall through to stat.
    if (detail == SearchDetail::kNames && e->d_type == DT_REG) {
      found->push_back(FoundFile{n, 0});
      continue;
    }
    struct stat st;
    // stat follows symlinks, so a link to an ordinary file is found and a link to a directory is
    // not.
    if (stat(internal::JoinHost(dir, n).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    found->push_back(Found(n, st));
  }
  closedir(d);
  internal::KeepListing(dst, std::move(fresh));
  // Sorting by raw bytes makes results independent of readdir order.
  std::sort(
      found->begin(), found->end(),
      [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return SearchEnd::kSearched;
}

}  // namespace host
