// AliasTable: Internet mail addresses and the board's user names for them.
//
// Each line of the name-alias block gives a key and a name, separated by the
// line's first space or tab:
//
//   jane@example.org   Jane Doe        an address and the user it reaches
//   @example.org       C               a domain alias and its option
//
// The key is kept in lower case, the name with its case; both are kept
// whole.  A domain alias (key "@" and a host) takes the user's name from the
// address itself; its option asks for proper-casing when it begins with "C"
// or "c".  The table is sorted once and then only searched, both in the
// order of the configuration's name tables (common/name_table.h).
#ifndef TOSSER_ALIAS_TABLE_H_
#define TOSSER_ALIAS_TABLE_H_

#include <string_view>
#include <vector>

#include "tosser/tosser_config.h"

namespace quellin {

using AliasTable = std::vector<AliasEntry>;

// Splits one block line (spaces and tabs at both ends are ignored) at its
// first space or tab.  False, and *entry untouched, when it holds neither.
bool ParseAliasLine(std::string_view line, AliasEntry* entry);

// Appends the entry of a block line; false when the line has no separator.
bool AddAliasLine(std::string_view line, AliasTable* table);

// Sorts the entries by key.
void SortAliases(AliasTable* table);

// The entry whose key is exactly `key` in a sorted table, or nullptr.
const AliasEntry* FindAlias(const AliasTable& table, std::string_view key);

}  // namespace quellin

#endif  // TOSSER_ALIAS_TABLE_H_
