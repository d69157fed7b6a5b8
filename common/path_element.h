// Path elements: the site names of a news article's Path header.
//
// A Path value lists the sites an article has passed, newest first,
// separated by "!": "mysys!news.example!origin!user".  A site name is in
// the path when it occurs as a whole element: the occurrence starts at the
// value's first byte or right after a "!", and ends at the value's last byte
// or right before a "!".  An occurrence inside a longer element ("mysys" in
// "mysystem") does not count, and the search goes on at the byte after the
// occurrence's start.  The comparison is exact (names and paths are
// compared as the caller has cased them).
#ifndef COMMON_PATH_ELEMENT_H_
#define COMMON_PATH_ELEMENT_H_

#include <cstddef>
#include <string_view>

namespace gw {

// True when `name` is a whole element of `path`, at an occurrence that
// starts at 0-based offset `from` or later (1 skips an occurrence at the very
// start of the path).  An empty name is never found.
bool HasPathElement(std::string_view path, std::string_view name,
                    size_t from = 0);

}  // namespace gw

#endif  // COMMON_PATH_ELEMENT_H_
