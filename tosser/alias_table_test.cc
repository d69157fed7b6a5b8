/*
 * Checks three things: alias lines split at their first blank with the key lower-cased, failed
 * lines change nothing, and the sorted order is the one FindAlias searches.
 */
#include "tosser/alias_table.h"

#include <gtest/gtest.h>

#include <string>

namespace quellin {
namespace {

TEST(AliasTableTest, ParsesBlockLines) {
  // Long keys and names are kept whole, with no cut.
  const std::string long_key = std::string(150, 'k') + "@example.org";
  const std::string long_name = "Name " + std::string(80, 'n');
  struct {
    std::string line;
    bool ok;
    std::string key, name;
  } cases[] = {
      {"Jane@Example.ORG Jane Doe", true, "jane@example.org", "Jane Doe"},
      {"jane@d\tJane Doe", true, "jane@d", "Jane Doe"},
      {" \t jane@d \t  Jane  Doe \t ", true, "jane@d", "Jane  Doe"},
      {"jane@d\t \tJane", true, "jane@d", "Jane"},
      {"@Example.org c", true, "@example.org", "c"},
      {long_key + " " + long_name, true, long_key, long_name},
      {"jane@d", false, "", ""},
      {"  jane@d \t ", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // The "unset" key shows that a line without a separator leaves the entry untouched.
    AliasEntry e{"unset", "unset"};
    EXPECT_EQ(c.ok, ParseAliasLine(c.line, &e)) << c.line;
    if (c.ok) {
      EXPECT_EQ(c.key, e.key) << c.line;
      EXPECT_EQ(c.name, e.name) << c.line;
    } else {
      EXPECT_EQ("unset", e.key) << c.line;
    }
  }
  AliasTable t;
  EXPECT_TRUE(AddAliasLine("a@b A", &t));
  // The line without a separator is not appended, so the table holds one entry.
  EXPECT_FALSE(AddAliasLine("lonely", &t));
  EXPECT_EQ(1u, t.size());
}

TEST(AliasTableTest, SortAndSearchAgree) {
  AliasTable t;
  for (const char* line :
       {"zed@x Zed", "\xE9t\xE9@x High", "ann@x Ann", "an@x Short",
        "ann@x.org Longer", "@x C", "ann@x Second", "0@x Digit"}) {
    ASSERT_TRUE(AddAliasLine(line, &t)) << line;
  }
  SortAliases(&t);
  std::vector<std::string> keys;
  for (const auto& e : t) keys.push_back(e.key);
  // Keys sort by their lower-cased bytes. "0" comes before "@", which comes before letters, and a
  // shorter key comes before its longer extensions. Equal keys are both kept, and the key of high
  // bytes sorts last.
  EXPECT_EQ((std::vector<std::string>{"0@x", "@x", "an@x", "ann@x", "ann@x",
                                      "ann@x.org", "zed@x", "\xE9t\xE9@x"}),
            keys);
  struct {
    const char* key;
    const char* name;  // nullptr: not found
  } cases[] = {
      {"ann@x", nullptr},  // either of two equal keys
      {"ann@x.org", "Longer"}, {"an@x", "Short"},    {"@x", "C"},
      {"\xE9t\xE9@x", "High"}, {"0@x", "Digit"},     {"zed@x", "Zed"},
      {"ann", nullptr},        {"ann@x.o", nullptr}, {"", nullptr},
      {"zzz@x", nullptr},      {"@", nullptr},
  };
  for (const auto& c : cases) {
    const AliasEntry* e = FindAlias(t, c.key);
    // Two entries share "ann@x", and the search may land on either.
    if (c.key == std::string("ann@x")) {
      ASSERT_NE(nullptr, e);
      EXPECT_TRUE(e->name == "Ann" || e->name == "Second") << e->name;
    } else if (c.name == nullptr) {
      // A prefix such as "ann", a cut key and the empty key match nothing, because the search
      // wants the whole key.
      EXPECT_EQ(nullptr, e) << c.key;
    } else {
      ASSERT_NE(nullptr, e) << c.key;
      EXPECT_EQ(c.name, e->name) << c.key;
    }
  }
  // An empty table finds nothing.
  EXPECT_EQ(nullptr, FindAlias(AliasTable{}, "ann@x"));
}

}  // namespace
}  // namespace quellin
