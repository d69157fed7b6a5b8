/*
 * Checks that CompareNames orders names by unsigned bytes, that GapSort's order agrees with
 * CompareNames and with FindName's lookups, and that both touch only the range they are given.
 */
#include "common/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gw {
namespace {

// The key accessor given to GapSort and FindName: each element is its own key.
std::string_view Self(const std::string& s) { return s; }

TEST(NameTableTest, Order) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"comp", "comp.lang", -1},
      {"comp.lang", "comp", 1},
      {"abc", "abc", 0},
      {"", "a", -1},
      {"b", "ab", 1},
      {"\xe4", "z", 1},  // bytes are unsigned
      {"a\tb", "a b", -1},
  };
  for (const Case& c : cases) {
    const int got = CompareNames(c.a, c.b);
    // Only the sign of the result is checked, folded to -1, 0 or 1.
    EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << c.a << " / " << c.b;
  }
}

TEST(NameTableTest, SortAgreesWithSearch) {
  // Every permutation-like mix of sizes, duplicates and long names.
  for (size_t n = 0; n < 40; ++n) {
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) {
      // Names repeat with period 23, so every n above 23 holds duplicates.
      std::string name = "g" + std::to_string((i * 7919) % 23);
      if (i % 5 == 0) name += std::string(70, 'x');  // longer than 64
      if (i % 3 == 0) name = name.substr(0, 2);
      v.push_back(name);
    }
    GapSort(v.data(), v.size(), Self);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(),
                               [](const std::string& a, const std::string& b) {
                                 return CompareNames(a, b) < 0;
                               }))
        << n;
    for (const std::string& name : v) {
      const long at = FindName(v.data(), v.size(), name, Self);
      ASSERT_GE(at, 0) << name;
      // With duplicates any equal element may be found, so the value is compared, not the index.
      EXPECT_EQ(name, v[size_t(at)]);
    }
    // "h" sorts after every "g" name, so the search runs off the end.
    EXPECT_EQ(-1, FindName(v.data(), v.size(), "h", Self));
  }
}

TEST(NameTableTest, SortsAndSearchesOnlyTheGivenRange) {
  std::vector<std::string> v = {"zz", "yy", "c", "a", "b"};
  GapSort(v.data() + 2, 3, Self);
  EXPECT_EQ((std::vector<std::string>{"zz", "yy", "a", "b", "c"}), v);
  EXPECT_EQ(-1, FindName(v.data() + 2, 3, "zz", Self));
  // Indices are relative to the range start: "b" is at v[3].
  EXPECT_EQ(1, FindName(v.data() + 2, 3, "b", Self));
}

}  // namespace
}  // namespace gw
