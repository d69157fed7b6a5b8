/*
 * Edits one article's header lines in place and picks its downlinks. A first pass drops
 * Relay-Version lines. A second pass prefixes the Path line or marks the article a duplicate, and
 * keeps the last Path and Newsgroups values. Then the length is recomputed, the groups are looked
 * up, and downlinks already in the Path are removed.
 */
#include "processor/article_router.h"

#include <utility>

#include "common/path_element.h"
#include "common/text.h"

namespace pallamar {

namespace {

constexpr std::string_view kDuplicateNote =
    "          Duplicate message discarded (we are already in Path line)!\r\n";
constexpr std::string_view kNoGroupsNote =
    "          No newsgroups to be exported to any other node!\r\n";

}  // namespace

NodeMask RouteArticle(const RoutingTables& t, gw::HeaderStore* headers,
                      int64_t remaining, int64_t* new_length,
                      std::string* console, NotRouted* why) {
  *why = NotRouted::kLoop;
  std::string* lines = headers->lines.data();
  // Relay-Version lines go; the storage of the removed strings is kept
  // beyond count for later articles.
  int kept = 0;
  for (int i = 0; i < headers->count; ++i) {
    if (gw::StartsWithIgnoreCase(lines[i], "RELAY-VERSION: ")) continue;
    if (kept != i) std::swap(lines[kept], lines[i]);
    ++kept;
  }
  headers->count = kept;

  bool duplicate = false;
  std::string path_value;
  std::string groups;
  for (int i = 0; i < headers->count; ++i) {
    std::string& line = lines[i];
    if (gw::StartsWithIgnoreCase(line, "PATH: ")) {
      path_value = gw::TrimLeft(std::string_view(line).substr(6));
      if (t.alias.empty()) continue;
      // A Path that already starts with alias! is not prefixed again; with ignore_first set, the
      // article passes as an ordinary one.
      if (path_value.compare(0, t.prefix.size(), t.prefix) == 0) {
        if (!t.ignore_first) duplicate = true;
      } else {
        line = "Path: " + t.prefix + path_value;
      }
    } else if (gw::StartsWithIgnoreCase(line, "NEWSGROUPS: ")) {
      groups = gw::LowerCase(gw::Trim(std::string_view(line).substr(12)));
      if (t.verbose) console->append(line);
    }
  }
  *new_length = gw::NewArticleLength(lines, headers->count, remaining);
  if (t.verbose) {
    console->append(" (Len =" + gw::SignPaddedDecimal(*new_length) + ")\r\n");
  }
  if (duplicate) {
    if (t.verbose) console->append(kDuplicateNote);
    return 0;
  }

  NodeMask mask = 0;
  size_t start = 0;
  // Splits on commas: for "a,b" the first lookup is "a", then start 2 gives "b", and start 4 ends
  // the loop; "a," also looks up an empty last name.
  while (start <= groups.size() && !groups.empty()) {
    size_t comma = groups.find(',', start);
    if (comma == std::string::npos) comma = groups.size();
    mask |= LookupGroup(*t.groups, gw::Trim(std::string_view(groups).substr(
                                       start, comma - start)));
    start = comma + 1;
  }
  if (mask == 0) mask = t.nodes->default_nodes;

  for (NodeMask rest = mask; rest != 0; rest &= rest - 1) {
    const int n = LowestNode(rest);
    // Bits beyond the node table are not tested and stay in the mask.
    if (n > static_cast<int>(t.nodes->nodes.size())) continue;
    if (gw::HasPathElement(path_value, t.nodes->nodes[n - 1].name)) {
      mask = gw::BitClear(mask, n);
    }
  }
  if (mask == 0) {
    if (t.verbose) console->append(kNoGroupsNote);
    *why = NotRouted::kNoDownlink;
    return 0;
  }
  // Tested after the no-downlink check, so an article that both loops and has no downlink is
  // reported as kNoDownlink.
  if (!t.alias.empty() && gw::HasPathElement(path_value, t.alias, 1)) {
    if (t.verbose) console->append(kDuplicateNote);
    return 0;
  }
  *why = NotRouted::kRouted;
  return mask;
}

}  // namespace pallamar
