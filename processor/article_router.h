// ArticleRouter: what happens to one article's headers at its end of
// headers, and which downlinks receive it.
//
// Header handling, in order:
//   * every "Relay-Version: " line (any case) is removed;
//   * a "Path: " line (any case) whose value already begins with the own
//     path prefix ("alias!") marks the article a duplicate unless the
//     ignore-first flag is set, and is left alone; any other Path line
//     becomes "Path: " + prefix + value;
//   * the last "Newsgroups: " line gives the groups;
//   * the new length counts the header lines as they will be written, the
//     empty line and the bytes still announced.
// Routing: the union of the groups' subscribers (the default downlinks when
// that is empty), less every downlink already named as a whole element of
// the Path, and nothing at all when the own name is a Path element other
// than the first.  Without an own path name (no ALIAS) the Path line is
// passed on unchanged and the own-name tests are skipped.
#ifndef PROCESSOR_ARTICLE_ROUTER_H_
#define PROCESSOR_ARTICLE_ROUTER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/news_batch.h"
#include "processor/group_table.h"
#include "processor/node_table.h"

namespace pallamar {

struct RoutingTables {
  std::string alias;   // own path name, lower case ("" when not configured)
  std::string prefix;  // alias + "!"
  bool ignore_first = false;
  bool verbose = true;
  const NodeTable* nodes = nullptr;
  const GroupTable* groups = nullptr;
};

// Why an article goes to no downlink.
enum class NotRouted {
  kRouted,      // it goes to at least one
  kLoop,        // it has passed this system before (its Path says so)
  kNoDownlink,  // no downlink takes it, or all have seen it
};

// Handles the headers of one article (edited in place), returns the
// downlinks that receive it and sets *new_length and *why.  When the
// verbose flag is set, appends the console text of the article (the
// Newsgroups lines, the length and any note, with CR LF line ends) to
// *console.
NodeMask RouteArticle(const RoutingTables& t, gw::HeaderStore* headers,
                      int64_t remaining, int64_t* new_length,
                      std::string* console, NotRouted* why);

}  // namespace pallamar

#endif  // PROCESSOR_ARTICLE_ROUTER_H_
