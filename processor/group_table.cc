/*
 * Keeps newsgroup names with the masks of the downlinks taking them. AddGroup fills one vector,
 * SortGroups sorts and merges it once, and LookupGroup then only reads it. The has_prefix_entries
 * flag, set while adding, picks the lookup: a binary search, or a scan of the entries sharing the
 * name's first byte.
 */
#include "processor/group_table.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/name_table.h"

namespace pallamar {

namespace {

std::string_view NameOf(const GroupEntry& e) { return e.name; }

}  // namespace

bool IsPrefixName(std::string_view name) {
  // The name must be longer than 4 bytes, so ".all" alone stays an exact name, while "b.all" gives
  // the prefix "b".
  return name.size() > 4 && name.substr(name.size() - 4) == ".all";
}

void AddGroup(std::string_view line, NodeMask subscribers, GroupTable* table) {
  table->entries.push_back({std::string(line), subscribers});
  if (IsPrefixName(line)) table->has_prefix_entries = true;
}

void SortGroups(GroupTable* table) {
  std::vector<GroupEntry>& v = table->entries;
  gw::GapSort(v.data(), v.size(), NameOf);
  // Entries of one name are now neighbours: the first takes the union.
  size_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (kept > 0 && v[kept - 1].name == v[i].name) {
      v[kept - 1].subscribers |= v[i].subscribers;
    } else {
      if (kept != i) v[kept] = std::move(v[i]);
      ++kept;
    }
  }
  v.resize(kept);
}

NodeMask LookupGroup(const GroupTable& table, std::string_view name) {
  const std::vector<GroupEntry>& v = table.entries;
  if (!table.has_prefix_entries) {
    int64_t low = 0;
    // An empty table gives high = -1, so the loop never runs.
    int64_t high = static_cast<int64_t>(v.size()) - 1;
    while (low <= high) {
      const int64_t middle = low + (high - low) / 2;
      const int c = gw::CompareNames(NameOf(v[middle]), name);
      if (c == 0) return v[middle].subscribers;
      if (c < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return 0;
  }
  // In the scan mode an empty name finds nothing.
  if (name.empty()) return 0;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  // The entries are sorted, so those sharing the first byte are one run.
  auto it = std::lower_bound(v.begin(), v.end(), first,
                             [](const GroupEntry& e, unsigned char c) {
                               return static_cast<unsigned char>(e.name[0]) < c;
                             });
  NodeMask result = 0;
  for (; it != v.end() && static_cast<unsigned char>(it->name[0]) == first;
       ++it) {
    const std::string_view entry = NameOf(*it);
    if (entry == name) {
      result |= it->subscribers;
    } else if (IsPrefixName(entry)) {
      const std::string_view prefix = entry.substr(0, entry.size() - 4);
      // The prefix test has no dot boundary: "comp" from "comp.all" matches "computers". Matches
      // add up, so comp.lang.c also gets the exact entry's mask.
      if (name.size() >= prefix.size() &&
          name.substr(0, prefix.size()) == prefix) {
        result |= it->subscribers;
      }
    }
  }
  return result;
}

}  // namespace pallamar
