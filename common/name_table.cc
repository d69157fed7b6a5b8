/*
 * Compares names as unsigned bytes; a name sorts before any longer name it begins.
 */
#include "common/name_table.h"

#include <algorithm>
#include <cstring>

namespace gw {

int CompareNames(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace gw
