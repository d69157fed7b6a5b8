#include "tosser/alias_table.h"

#include <algorithm>

#include "common/text.h"

namespace quellin {

namespace {

// Unsigned byte order, a key before a longer key it begins: the order of
// std::string_view, used by the sort and by the search alike.
bool KeyBefore(std::string_view a, std::string_view b) { return a < b; }

size_t SeparatorAt(std::string_view line) { return line.find_first_of(" \t"); }

}  // namespace

bool ParseAliasLine(std::string_view line, AliasEntry* entry) {
  const std::string trimmed = gw::TrimBlanks(line);
  const size_t sep = SeparatorAt(trimmed);
  if (sep == std::string::npos) return false;
  const std::string_view t(trimmed);
  entry->key = gw::LowerCase(t.substr(0, sep));
  entry->name = gw::TrimBlanksLeft(t.substr(sep + 1));
  return true;
}

bool AddAliasLine(std::string_view line, AliasTable* table) {
  AliasEntry entry;
  if (!ParseAliasLine(line, &entry)) return false;
  table->push_back(std::move(entry));
  return true;
}

void SortAliases(AliasTable* table) {
  std::stable_sort(table->begin(), table->end(),
                   [](const AliasEntry& a, const AliasEntry& b) {
                     return KeyBefore(a.key, b.key);
                   });
}

const AliasEntry* FindAlias(const AliasTable& table, std::string_view key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const AliasEntry& e, std::string_view k) {
                                     return KeyBefore(e.key, k);
                                   });
  if (it == table.end() || KeyBefore(key, it->key)) return nullptr;
  return &*it;
}

}  // namespace quellin
