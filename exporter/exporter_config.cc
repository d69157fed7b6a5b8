#include "exporter/exporter_config.h"

namespace ferrit {

namespace {

template <typename Entry, typename Key>
int BinarySearch(const std::vector<Entry>& table, std::string_view name,
                 Key key) {
  int low = 0;
  int high = static_cast<int>(table.size()) - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = std::string_view(key(table[mid])).compare(name);
    if (c == 0) return mid;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

}  // namespace

int FindArea(const std::vector<AreaEntry>& areas, std::string_view name) {
  return BinarySearch(areas, name,
                      [](const AreaEntry& e) -> const std::string& {
                        return e.newsgroup;
                      });
}

int FindSignature(const std::vector<SignatureEntry>& signatures,
                  std::string_view key) {
  return BinarySearch(signatures, key,
                      [](const SignatureEntry& e) -> const std::string& {
                        return e.key;
                      });
}

}  // namespace ferrit
