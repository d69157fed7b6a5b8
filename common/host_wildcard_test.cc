/*
 * Checks WildcardMatch on pattern and name pairs: case is ignored, '?' needs exactly one byte, '*'
 * may span dots, a trailing .* also takes names without an extension, and a '*' in the name is an
 * ordinary byte.
 */
#include "common/host_wildcard.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DirSearchTest, Wildcards) {
  struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b", true},
      {"*.msg", "12.MSG", true},
      {"*.msg", "12.MSGX", false},
      {"*.UUT", "00fa0005.uut", true},
      {"00000007.*", "00000007.MO0", true},
      {"00000007.*", "00000007", true},
      {"00FA0005*.?lo", "00FA0005.flo", true},
      {"00FA0005*.?lo", "00FA0005.hlo", true},
      {"00FA0005*.?lo", "00FA0005.lo", false},
      {"NEWS?.NWS", "NEWS1.NWS", true},
      {"NEWS?.NWS", "NEWS.NWS", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*x", "*ax", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.match, WildcardMatch(c.pattern, c.name))
        << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace host
