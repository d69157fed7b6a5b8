/*
 * Matches a name against a DOS pattern in one pass, remembering the last '*' and the name position
 * where it began, so a later mismatch can let that star take one more byte.
 */
#include "common/host_wildcard.h"

#include "common/text.h"

namespace host {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // A pattern ending in ".*" also matches names without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                gw::AsciiLower(pattern[p]) == gw::AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace host
