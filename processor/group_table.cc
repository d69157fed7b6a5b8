#include "processor/group_table.h"

#include <algorithm>
#include <cstring>

#include "common/name_table.h"

namespace pallamar {

namespace {

std::string_view NameOf(const GroupEntry& e) {
  return std::string_view(e.name, e.length);
}


}  // namespace

bool IsPrefixName(std::string_view name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".all";
}

void AddGroup(std::string_view line, NodeMask subscribers, GroupTable* table) {
  GroupEntry e;
  std::memset(e.name, ' ', sizeof e.name);
  const size_t n = std::min<size_t>(line.size(), kGroupNameLength);
  std::memcpy(e.name, line.data(), n);
  size_t len = n;
  while (len > 0 && e.name[len - 1] == ' ') --len;
  e.length = static_cast<uint8_t>(len);
  e.subscribers = subscribers;
  table->entries.push_back(e);
  if (IsPrefixName(line)) table->has_prefix_entries = true;
}

void SortGroups(GroupTable* table) {
  gw::GapSort(table->entries.data(), table->entries.size(), NameOf);
}

NodeMask LookupGroup(const GroupTable& table, std::string_view name) {
  const std::vector<GroupEntry>& v = table.entries;
  if (!table.has_prefix_entries) {
    int64_t low = 0;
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
      if (name.size() >= prefix.size() &&
          name.substr(0, prefix.size()) == prefix) {
        result |= it->subscribers;
      }
    }
  }
  return result;
}

}  // namespace pallamar
