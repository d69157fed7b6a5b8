// The files of one directory that match a wildcard pattern: the one listing
// every program takes its inbound files, batches, archives, flow files and
// message files from.
//
// A listing takes every ordinary file that matches the pattern (no
// directories, no hidden files; see common/host_search.h), in byte order of
// the names or, where files must be handled in the order they arrived,
// oldest first by last-write time (files written at the same moment in name
// order).  A name that holds "\" or "/" (possible on a Linux file system) is
// never listed: joined to the directory it would name a file elsewhere.  A
// caller may pass over more names with a filter of its own.
//
// The result tells how the search ended.  Only an unexpected failure
// carries a code, which the programs show as "Unexpected error code <hex>H".
#ifndef COMMON_FILE_LIST_H_
#define COMMON_FILE_LIST_H_

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class ListResult {
  kListed,        // at least one name listed; the search ended normally
  kNothingFound,  // no name listed: nothing matched, or all were passed over
  kNoDirectory,   // the directory of the pattern does not exist
  kUnexpected,    // the search failed otherwise; FileList::code tells how
};

enum class ListOrder { kByName, kOldestFirst };

struct FileList {
  ListResult result = ListResult::kNothingFound;
  int code = 0;  // the failing search step's code, for kUnexpected
  // Bare file names; after an unexpected failure, those found before it.
  std::vector<std::string> names;
  size_t left = 0;  // names past the capacity, left for a later run
};

// Names for which `keep` returns false are passed over.
using NameFilter = bool (*)(std::string_view name);

// Lists the files matching `pattern`.  At most `capacity` names are kept,
// the first in the chosen order (none when capacity is negative); the
// others wait for a later run, and the result is that of the whole search.
FileList ListFiles(std::string_view pattern, ListOrder order,
                   int capacity = INT_MAX, NameFilter keep = nullptr);

// "Unexpected error code " + the code in upper-case hexadecimal + "H".
std::string UnexpectedCodeMessage(int code);

}  // namespace gw

#endif  // COMMON_FILE_LIST_H_
