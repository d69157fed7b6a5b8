#include "common/file_list.h"

#include <algorithm>
#include <cstdint>

#include "common/host.h"
#include "common/text.h"

namespace gw {

namespace {

struct Entry {
  int64_t stamp;
  std::string name;
};

ListResult ResultOf(int code, bool listed) {
  if (code == host::kNoMoreFiles) {
    return listed ? ListResult::kListed : ListResult::kNothingFound;
  }
  if (code == host::kPathNotFound && !listed) return ListResult::kNoDirectory;
  return ListResult::kUnexpected;
}

}  // namespace

FileList ListFiles(std::string_view pattern, ListOrder order, int capacity,
                   NameFilter keep) {
  std::vector<Entry> entries;
  host::DirSearch s;
  int code = host::FindFirst(pattern, &s);
  while (code == host::kFound) {
    const std::string& name = s.current.name;
    const bool addressable = name.find_first_of("\\/") == std::string::npos;
    if (addressable && (keep == nullptr || keep(name))) {
      entries.push_back({s.current.mtime_ns, name});
    }
    code = host::FindNext(&s);
  }
  FileList list;
  list.result = ResultOf(code, !entries.empty());
  if (list.result == ListResult::kUnexpected) list.code = code;
  if (order == ListOrder::kOldestFirst) {
    // The search delivers names in byte order; a stable sort keeps that
    // order among files written at the same moment.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
  }
  size_t n = capacity < 0 ? 0 : std::min(entries.size(), size_t(capacity));
  list.names.reserve(n);
  for (size_t i = 0; i < n; ++i)
    list.names.push_back(std::move(entries[i].name));
  return list;
}

std::string UnexpectedCodeMessage(int code) {
  return "Unexpected error code " + HexText(static_cast<uint32_t>(code)) + "H";
}

}  // namespace gw
