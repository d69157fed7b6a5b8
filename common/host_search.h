// Directory search: the ordinary files of one directory whose names match a
// wildcard pattern (common/host_wildcard.h).
//
// Names beginning with "." count as hidden and are never found; directories
// are never found.  Matches are delivered in byte order of their names, so
// runs are repeatable.  Each search lists its directory afresh and leaves
// that listing in the directory cache.
#ifndef COMMON_HOST_SEARCH_H_
#define COMMON_HOST_SEARCH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One ordinary file found by a search.
struct FoundFile {
  std::string name;
  int64_t mtime_ns = 0;  // last write, nanoseconds since the epoch
};

// How a search ended.
enum class SearchEnd {
  kSearched,     // the directory was read; *found holds the matches, if any
  kNoDirectory,  // the directory of the pattern does not exist
  kFailed,       // the search failed otherwise; *code is its DOS code
};

// What a search tells of each file: with kNames, mtime_ns is left 0, and a
// file the directory itself shows as an ordinary file costs no look at its
// attributes.
enum class SearchDetail { kNamesAndTimes, kNames };

// Searches for `pattern`, a path whose last component may hold the
// wildcards "*" and "?".  An empty pattern fails with code -1; a directory
// that cannot be read fails with 5 (access denied).
SearchEnd SearchFiles(std::string_view pattern, std::vector<FoundFile>* found,
                      int* code,
                      SearchDetail detail = SearchDetail::kNamesAndTimes);

}  // namespace host

#endif  // COMMON_HOST_SEARCH_H_
