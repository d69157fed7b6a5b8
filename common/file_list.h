// ListFilesByDate: the files matching a wildcard pattern, oldest first.
//
// Inbound files must be handled in the order they arrived.  The listing
// takes every ordinary file that matches the pattern (no directories, no
// hidden files) and sorts the names by last-write time, oldest first; files
// written at the same time come in name order.
//
// Result codes: 274 files listed and the search ended normally; 18 nothing
// matched; 3 the directory of the pattern does not exist; any other value is
// an unexpected failure (0 + the code when the first search step failed,
// 256 + the code when a later one did), with the names found before it.
#ifndef COMMON_FILE_LIST_H_
#define COMMON_FILE_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Fills *names with at most `capacity` bare file names, oldest first.  When
// more files match, the oldest `capacity` are returned and the rest wait for
// a later run.  Returns the result code.
int ListFilesByDate(std::string_view pattern, int capacity,
                    std::vector<std::string>* names);

}  // namespace gw

#endif  // COMMON_FILE_LIST_H_
