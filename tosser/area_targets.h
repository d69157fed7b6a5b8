// The areas an article goes to.
//
// A news article goes to the area of every newsgroup of its Newsgroups
// value that the area table knows, in the order of the value (a group named
// twice gets two messages), unless the own path name (ALIAS) is already a
// whole element of its Path: then it has been here before and is a
// duplicate.  With IGNOREFIRST an occurrence at the very start of the Path
// does not count.  Without an own path name no article is a duplicate.  A
// news article that goes nowhere goes to the bad messages area when one is
// configured.  Mail goes to the netmail area.  An article whose header was
// too large to hold whole goes to no area of its own, only to the bad
// messages area when there is one.
#ifndef TOSSER_AREA_TARGETS_H_
#define TOSSER_AREA_TARGETS_H_

#include <string_view>

#include "tosser/tosser_article.h"
#include "tosser/tosser_config.h"

namespace quellin {

// The number (1 to n) of the area of newsgroup `name`, or 0 when there is
// none: a binary search of the sorted newsgroup entries.
int FindArea(const AreaTable& areas, std::string_view name);

// True when `alias` is an element of `path` (both lower case).
bool IsDuplicate(std::string_view path, std::string_view alias,
                 bool ignore_first);

enum class Routing {
  kAreas,      // targets hold the newsgroup areas (or netmail for mail)
  kDuplicate,  // news already seen here
  kNoArea,     // news for no known newsgroup
  kOversized,  // an article whose header was too large to hold
};

// Fills article->targets from the converted headers.  A duplicate or an
// article for no known group gets the bad messages area when the settings
// have one, and no target otherwise.
Routing ChooseTargets(const TosserSettings& settings, const AreaTable& areas,
                      TosserArticle* article);

}  // namespace quellin

#endif  // TOSSER_AREA_TARGETS_H_
