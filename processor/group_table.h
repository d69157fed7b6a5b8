// GroupTable: the newsgroups and the downlinks that take each of them.
//
// One contiguous table of entries: the name (lower case, kept whole however
// long) and the subscriber NodeMask.  The table is built from the newsgroup
// block, sorted once in the order of common/name_table.h and then only
// searched in that order.  A name given on several group lines (in one
// block or in several) becomes one entry when the table is sorted, taking
// the union of their subscribers.
//
// A name longer than 4 bytes ending in ".all" is a prefix entry: "comp.all"
// gives the prefix "comp", which matches comp.lang.c, computers and comp.
// Without prefix entries a lookup is a binary search for the exact name;
// with them it scans the entries that share the name's first byte and adds
// up every exact or prefix match.
#ifndef PROCESSOR_GROUP_TABLE_H_
#define PROCESSOR_GROUP_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "processor/node_table.h"

namespace pallamar {

struct GroupEntry {
  std::string name;
  NodeMask subscribers = 0;
};

struct GroupTable {
  std::vector<GroupEntry> entries;
  bool has_prefix_entries = false;
};

// True when a (trimmed, lower-case) group line names a prefix entry.
bool IsPrefixName(std::string_view name);
// Appends an entry for a group line already trimmed and lower-cased; its
// subscribers start as `subscribers`.  Sets the prefix flag for ".all" lines.
void AddGroup(std::string_view line, NodeMask subscribers, GroupTable* table);
// Sorts by name in the order of common/name_table.h, the order the lookup
// searches in, and merges the entries of one name.
void SortGroups(GroupTable* table);
// The downlinks taking `name` (lower case, no surrounding blanks).
NodeMask LookupGroup(const GroupTable& table, std::string_view name);

}  // namespace pallamar

#endif  // PROCESSOR_GROUP_TABLE_H_
