// DOS wildcards: whether a file name matches a pattern of a directory
// search.
//
// "*" stands for any run of bytes, "?" for exactly one byte, and every other
// byte for itself without regard to ASCII case.  "*" and "*.*" match every
// name, and a pattern ending in ".*" also matches the names without an
// extension ("00000007.*" matches "00000007").  Pure: no file system.
#ifndef COMMON_HOST_WILDCARD_H_
#define COMMON_HOST_WILDCARD_H_

#include <string_view>

namespace host {

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace host

#endif  // COMMON_HOST_WILDCARD_H_
