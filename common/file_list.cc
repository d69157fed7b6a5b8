#include "common/file_list.h"

#include <algorithm>
#include <cstdint>

#include "common/host.h"

namespace gw {

int ListFilesByDate(std::string_view pattern, int capacity,
                    std::vector<std::string>* names) {
  names->clear();
  struct Entry {
    int64_t stamp;
    std::string name;
  };
  std::vector<Entry> entries;
  host::DirSearch s;
  int rc = host::FindFirst(pattern, &s);
  while (rc == host::kFound) {
    entries.push_back({s.current.mtime_ns, s.current.name});
    rc = host::FindNext(&s);
  }
  int result = (entries.empty() ? 0 : 256) + rc;
  // The search delivers names in byte order; a stable sort keeps that order
  // among files written at the same moment.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) {
                     return a.stamp < b.stamp;
                   });
  size_t keep = capacity < 0 ? 0 : std::min(entries.size(), size_t(capacity));
  for (size_t i = 0; i < keep; ++i) names->push_back(std::move(entries[i].name));
  return result;
}

}  // namespace gw
