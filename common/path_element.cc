/*
 * Finds a name as a whole "!"-separated element of a path, trying each occurrence in turn from a
 * given offset.
 */
#include "common/path_element.h"

namespace gw {

bool HasPathElement(std::string_view path, std::string_view name, size_t from) {
  if (name.empty()) return false;
  size_t pos = from;
  while (pos < path.size()) {
    pos = path.find(name, pos);
    if (pos == std::string_view::npos) return false;
    const size_t end = pos + name.size();
    const bool starts = pos == 0 || path[pos - 1] == '!';
    const bool ends = end == path.size() || path[end] == '!';
    if (starts && ends) return true;
    // One byte on, not past the name, so overlapping occurrences are tried too.
    ++pos;
  }
  return false;
}

}  // namespace gw
