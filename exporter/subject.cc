/*
 * Strips reply prefixes through one shared helper: StripReplyPrefix returns the remaining text,
 * and NormalizeSubject also uses the count removed to put a single "Re: " back.
 */
#include "exporter/subject.h"

#include "common/text.h"

namespace ferrit {
namespace {

// Removes the prefixes; returns how many there were.
int RemovePrefixes(std::string_view subject, std::string* rest) {
  *rest = gw::Trim(gw::CutAtNul(subject));
  int removed = 0;
  // Each pass drops three bytes plus the following spaces, so "RE: re:Disk" loops twice, leaving
  // "Disk" with a count of 2.
  while (gw::StartsWithIgnoreCase(*rest, "re:")) {
    *rest = gw::TrimLeft(std::string_view(*rest).substr(3));
    ++removed;
  }
  return removed;
}

}  // namespace

std::string StripReplyPrefix(std::string_view subject) {
  std::string rest;
  RemovePrefixes(subject, &rest);
  return rest;
}

std::string NormalizeSubject(std::string_view subject) {
  std::string rest;
  if (RemovePrefixes(subject, &rest) == 0) return rest;
  return "Re: " + rest;
}

}  // namespace ferrit
