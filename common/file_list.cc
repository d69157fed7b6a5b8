/*
 * Turns one host directory search into a FileList. The host search collects the matching ordinary
 * files, and names holding a separator or refused by the caller's filter are dropped. The rest are
 * optionally reordered by last-write time, then the first `capacity` are moved into the result and
 * the count of the others goes into `left`. The result reflects every kept name, not only those
 * that fit, so a run with no room still reports kListed.
 */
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

}  // namespace

FileList ListFiles(std::string_view pattern, ListOrder order, int capacity,
                   NameFilter keep) {
  std::vector<Entry> entries;
  std::vector<host::FoundFile> found;
  FileList list;
  // Write times are fetched only when they will be sorted on.
  const host::SearchDetail detail = order == ListOrder::kOldestFirst
                                        ? host::SearchDetail::kNamesAndTimes
                                        : host::SearchDetail::kNames;
  switch (host::SearchFiles(pattern, &found, &list.code, detail)) {
    case host::SearchEnd::kNoDirectory:
      list.result = ListResult::kNoDirectory;
      return list;
    case host::SearchEnd::kFailed:
      list.result = ListResult::kUnexpected;
      return list;
    case host::SearchEnd::kSearched:
      break;
  }
  for (host::FoundFile& f : found) {
    const bool addressable = f.name.find_first_of("\\/") == std::string::npos;
    if (addressable && (keep == nullptr || keep(f.name))) {
      // Names are moved out of the search results, which are not read again.
      entries.push_back({f.mtime_ns, std::move(f.name)});
    }
  }
  list.result =
      entries.empty() ? ListResult::kNothingFound : ListResult::kListed;
  if (order == ListOrder::kOldestFirst) {
    // The search delivers names in byte order; a stable sort keeps that
    // order among files written at the same moment.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
  }
  // Example: five kept names and capacity 2 give n = 2 and left = 3; a negative capacity keeps
  // none and leaves all five.
  size_t n = capacity < 0 ? 0 : std::min(entries.size(), size_t(capacity));
  list.left = entries.size() - n;
  list.names.reserve(n);
  for (size_t i = 0; i < n; ++i)
    list.names.push_back(std::move(entries[i].name));
  return list;
}

std::string UnexpectedCodeMessage(int code) {
  // The cast prints a negative code as its 32-bit pattern, so -1 gives "FFFFFFFFH", while 274
  // gives "112H".
  return "Unexpected error code " + HexText(static_cast<uint32_t>(code)) + "H";
}

}  // namespace gw
