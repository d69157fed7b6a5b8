// Directory search: the ordinary files of one directory whose names match a
// wildcard pattern (common/host_wildcard.h), found one after the other.
//
// Names beginning with "." count as hidden and are never found; directories
// are never found.  Matches are delivered in byte order of their names, so
// runs are repeatable.  Each search lists its directory afresh and leaves
// that listing in the directory cache.
#ifndef COMMON_HOST_SEARCH_H_
#define COMMON_HOST_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_wildcard.h"

namespace host {

// One ordinary file found by a search.
struct FoundFile {
  std::string name;
  uint32_t size = 0;
  int year = 1980, month = 1, day = 1;  // last write, local time
  int hour = 0, minute = 0, second = 0;
  int64_t mtime_ns = 0;  // last write, nanoseconds since the epoch
};

// A directory search in progress.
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
// wildcards "*" and "?".  Returns 0 with the first match in s->current, 3
// when the directory does not exist, 18 when nothing matches, -1 for an
// empty pattern.
int FindFirst(std::string_view pattern, DirSearch* s);
// 0 with the next match in s->current, or 18.
int FindNext(DirSearch* s);

}  // namespace host

#endif  // COMMON_HOST_SEARCH_H_
