/*
 * Parses name-alias lines into a lower-cased key and a name, appends them to an AliasTable, and
 * sorts and searches it. Sorting and searching both go through the name-table helpers keyed by
 * KeyOf, so they share one order, and FindAlias needs SortAliases first.
 */
#include "tosser/alias_table.h"

#include <string>

#include "common/name_table.h"
#include "common/text.h"

namespace quellin {

namespace {

size_t SeparatorAt(std::string_view line) { return line.find_first_of(" \t"); }

std::string_view KeyOf(const AliasEntry& e) { return e.key; }

}  // namespace

bool ParseAliasLine(std::string_view line, AliasEntry* entry) {
  const std::string trimmed = gw::TrimBlanks(line);
  const size_t sep = SeparatorAt(trimmed);
  if (sep == std::string::npos) return false;
  const std::string_view t(trimmed);
  entry->key = gw::LowerCase(t.substr(0, sep));
  // Further blanks are skipped, so "jane@d\t \tJane" gives "Jane"; trailing blanks went with the
  // whole line.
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
  gw::GapSort(table->data(), table->size(), KeyOf);
}

const AliasEntry* FindAlias(const AliasTable& table, std::string_view key) {
  const long i = gw::FindName(table.data(), table.size(), key, KeyOf);
  return i < 0 ? nullptr : &table[size_t(i)];
}

}  // namespace quellin
