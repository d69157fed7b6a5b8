/*
 * Checks that HasPathElement finds only whole elements. For "ab!ab" in "xab!ab!ab" the first
 * occurrence, at 1, follows "x" and is rejected; the next try finds the one at 4, after "!" and
 * ending the path.
 */
#include "common/path_element.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(PathElementTest, WholeElementsOnly) {
  struct Case {
    const char* path;
    const char* name;
    size_t from;
    bool found;
  } cases[] = {
      {"news!mysys!other", "mysys", 0, true},
      {"news!mysystem!other", "mysys", 0, false},
      {"news!amysys!other", "mysys", 0, false},
      {"mysys!other", "mysys", 0, true},
      {"mysys!other", "mysys", 1, false},
      {"mysys!other!mysys", "mysys", 1, true},
      {"other!mysys", "mysys", 0, true},
      {"mysys", "mysys", 0, true},
      {"mysysmysys!mysys", "mysys", 0, true},
      {"xab!ab!ab", "ab!ab", 0, true},  // overlapping occurrences
      {"", "mysys", 0, false},
      {"a!b", "", 0, false},
      {"mysys", "mysys", 9, false},
  };
  // A from past the end, 9 on a 5-byte path, finds nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, HasPathElement(c.path, c.name, c.from))
        << c.path << " / " << c.name << " / " << c.from;
  }
}

}  // namespace
}  // namespace gw
