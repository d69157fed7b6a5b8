/*
 * Builds tables through AddGroup and SortGroups and checks LookupGroup in both modes. The exact
 * binary search runs when no prefix entry exists, and the first-byte scan runs when one does. The
 * tests also cover the merging of repeated names and the byte order of the sort.
 */
#include "processor/group_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pallamar {
namespace {

// The sort must come before any lookup, since both lookup modes depend on the sorted order.
GroupTable Table(const std::vector<std::pair<std::string, NodeMask>>& groups) {
  GroupTable t;
  for (const auto& [name, mask] : groups) AddGroup(name, mask, &t);
  SortGroups(&t);
  return t;
}

TEST(GroupTableTest, ExactLookup) {
  const GroupTable t = Table({{"comp.lang.c", 1},
                              {"alt.test", 2},
                              {"comp", 4},
                              {"comp.lang", 8},
                              {"", 16},
                              {"zz.top", 32},
                              {std::string(70, 'x'), 64}});
  // Guards that the cases below run through the binary search, not the scan.
  ASSERT_FALSE(t.has_prefix_entries);
  struct Case {
    const char* name;
    NodeMask mask;
  } cases[] = {
      {"comp.lang.c", 1}, {"alt.test", 2}, {"comp", 4},   {"comp.lang", 8},
      {"", 16},           {"zz.top", 32},  {"comp.l", 0}, {"alt.binaries.x", 0},
      {"zzz", 0},         {"a", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mask, LookupGroup(t, c.name)) << "'" << c.name << "'";
  }
  // A long name is kept whole.
  EXPECT_EQ(64u, LookupGroup(t, std::string(70, 'x')));
  // The shorter run of the same letter is a prefix of the stored name, yet finds nothing: the
  // exact mode does no prefix matching.
  EXPECT_EQ(0u, LookupGroup(t, std::string(64, 'x')));
}

TEST(GroupTableTest, NameContinuedByAControlByteStaysFindable) {
  // "\t" sorts below a space: sort and search must agree on that.
  const GroupTable t = Table({{"misc.test", 1},
                              {"misc.test\tmoderated", 2},
                              {"misc.test.x", 4},
                              {"misc.tes", 8}});
  EXPECT_EQ(1u, LookupGroup(t, "misc.test"));
  EXPECT_EQ(2u, LookupGroup(t, "misc.test\tmoderated"));
  EXPECT_EQ(4u, LookupGroup(t, "misc.test.x"));
  EXPECT_EQ(8u, LookupGroup(t, "misc.tes"));
}

TEST(GroupTableTest, SameNameOnSeveralLinesTakesTheUnion) {
  // "other.all" turns on the prefix mode without matching "a" or "b", since its first byte
  // differs; the union must hold in both modes.
  for (const char* prefix_entry : {"", "other.all"}) {
    std::vector<std::pair<std::string, NodeMask>> groups = {
        {"a", 1}, {"b", 2}, {"a", 4}, {"c", 8}, {"a", 16}};
    if (*prefix_entry != '\0') groups.push_back({prefix_entry, 32});
    const GroupTable t = Table(groups);
    EXPECT_EQ(1u | 4 | 16, LookupGroup(t, "a")) << prefix_entry;
    EXPECT_EQ(2u, LookupGroup(t, "b")) << prefix_entry;
  }
}

TEST(GroupTableTest, PrefixLookup) {
  const GroupTable t = Table({{"alt.all", 1},
                              {"comp.all", 2},
                              {"comp.lang.c", 4},
                              {"comp.lang.c", 8},
                              {"rec.x", 16},
                              {".all", 32},
                              {"b.all", 64}});
  ASSERT_TRUE(t.has_prefix_entries);
  struct Case {
    const char* name;
    NodeMask mask;
  } cases[] = {
      {"alt.binaries.x", 1},
      {"alternative.x", 1},
      {"alt", 1},
      {"al", 0},
      {"comp.lang.c", 2 | 4 | 8},
      {"computers", 2},
      {"rec.x", 16},
      {"rec.xy", 0},
      {".all", 32},
      {"b", 64},
      {"", 0},
      {"zebra", 0},
  };
  // "al" misses because it is shorter than the prefix "alt", and "zebra" misses because no entry
  // shares its first byte. "comp.lang.c" gets 2|4|8 = 14 from comp.all and its two merged lines.
  for (const Case& c : cases) {
    EXPECT_EQ(c.mask, LookupGroup(t, c.name)) << "'" << c.name << "'";
  }
}

TEST(GroupTableTest, SortIsBytewiseUnsigned) {
  const GroupTable t =
      Table({{"\xe9t\xe9", 1}, {"b", 2}, {"a.b", 4}, {"a", 8}, {"A", 16}});
  std::vector<std::string> order;
  for (const GroupEntry& e : t.entries) order.push_back(e.name);
  // "A" (0x41) comes before "a" (0x61), and a name comes before its extensions. The high first
  // byte sorts last, so bytes compare as unsigned, with no case folding.
  EXPECT_EQ((std::vector<std::string>{"A", "a", "a.b", "b", "\xe9t\xe9"}),
            order);
  EXPECT_EQ(1u, LookupGroup(t, "\xe9t\xe9"));
  EXPECT_EQ(8u, LookupGroup(t, "a"));
}

}  // namespace
}  // namespace pallamar
