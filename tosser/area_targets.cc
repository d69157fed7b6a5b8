/*
 * Maps an article to the area numbers it is tossed to. ChooseTargets clears the targets and then
 * takes one of three routes: an oversized header goes to the bad messages area, mail goes to
 * netmail, and news gets a binary-search lookup per newsgroup. For news, IsDuplicate can still
 * void the areas through the Path.
 */
#include "tosser/area_targets.h"

#include "common/name_table.h"
#include "common/path_element.h"
#include "common/text.h"

namespace quellin {

namespace {

std::string_view AreaName(const TossAreaEntry& e) { return e.name; }

}  // namespace

int FindArea(const AreaTable& areas, std::string_view name) {
  const int n = NewsgroupAreaCount(areas);
  if (n <= 0) return 0;
  const long at = gw::FindName(&Area(areas, 1), size_t(n), name, AreaName);
  // The search starts at area 1, so found index 0 is area 1, and 0 is left to mean none.
  return at < 0 ? 0 : int(at) + 1;
}

bool IsDuplicate(std::string_view path, std::string_view alias,
                 bool ignore_first) {
  return gw::HasPathElement(path, alias, ignore_first ? 1 : 0);
}

Routing ChooseTargets(const TosserSettings& settings, const AreaTable& areas,
                      TosserArticle* article) {
  article->targets.clear();
  if (article->oversized) {
    if (!settings.bad_msg.empty()) article->targets.push_back(kBadMessagesArea);
    return Routing::kOversized;
  }
  if (article->kind == ArticleKind::kMail) {
    article->targets.push_back(kNetmailArea);
    return Routing::kAreas;
  }
  std::string_view groups = article->newsgroups;
  while (true) {
    const size_t comma = groups.find(',');
    // Each comma-separated group is trimmed, so "a, b" looks up "a" and "b". A group the table
    // lacks adds nothing.
    const int area = FindArea(areas, gw::Trim(groups.substr(0, comma)));
    if (area > 0) article->targets.push_back(area);
    if (comma == std::string_view::npos) break;
    groups.remove_prefix(comma + 1);
  }
  Routing routing = Routing::kAreas;
  if (article->targets.empty()) {
    routing = Routing::kNoArea;
  } else if (IsDuplicate(article->path, settings.alias,
                         settings.ignore_first)) {
    routing = Routing::kDuplicate;
    // A duplicate keeps none of its areas, only the bad messages area added below.
    article->targets.clear();
  }
  if (routing != Routing::kAreas && !settings.bad_msg.empty()) {
    article->targets.push_back(kBadMessagesArea);
  }
  return routing;
}

}  // namespace quellin
