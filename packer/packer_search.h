// The directory searches of the packer: batch files, a node's archives and
// a node's flow files.
//
// A search collects the names of the ordinary files (no directories, no
// hidden files) that match a wildcard pattern, in the order the host
// delivers them (byte order of the names).  For archives the list is
// filtered to names that carry a sequence code (see packer_names.h).  A name
// that holds "\" or "/" (possible on a Linux file system) is never listed,
// since joined to the directory it would name a file elsewhere.
//
// Result codes, as the callers test them:
//   17  at least one name was kept and the search ended normally
//   18  no name was kept (nothing matched, or nothing passed the filter)
//    3  the directory of the pattern does not exist
//   any other: the code of the failing search step, minus 1 when at least
//   one name was kept; the names kept before it are returned.
#ifndef PACKER_PACKER_SEARCH_H_
#define PACKER_PACKER_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

namespace satchet {

enum : int {
  kSearchFound = 17,
  kSearchEmpty = 18,
  kSearchNoPath = 3,
};

// Lists the files matching `pattern` into *names (replacing its contents);
// with `filtered`, only archive names.  Returns the result code above.
int ListPackerFiles(std::string_view pattern, bool filtered,
                    std::vector<std::string>* names);

// "Unexpected error code " + the code in upper-case hexadecimal + "H".
std::string UnexpectedCodeMessage(int code);

}  // namespace satchet

#endif  // PACKER_PACKER_SEARCH_H_
