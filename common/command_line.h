// The command line: which words are switches, and the switch lookup of the
// programs driven by their command line alone.
//
// A switch is a word beginning with "-" or "/".  On this host a word that
// begins with "/" and holds another "/" is a Linux path, not a switch:
// "/etc/fido/pallamar.cfg" names a file, while "/I" and "-I" stay switches.
// The switch lookup below keeps reading "/X" followed by its value as a
// switch, since values such as the net/node of "/A250/12" hold a "/".
//
// The two command-line-driven programs take every setting from switches of
// the form "-X" or "/X" (X one letter, either case) followed, without a
// space, by the value, which runs to the next space or tab or to the end of
// the line:
//
//   Satchet -OC:\MAIL\OUTBOUND -PC:\UTIL\ARC.EXE_a -A250/12
//
// An occurrence of a switch counts only when it stands at the start of the
// line or right after a space, so "-a" inside "-PC:\ARC.EXE_-a" is part of
// the -P value and not the -A switch.  Such an occurrence is passed over and
// the search goes on behind it.  The forms are tried in a fixed order and the
// first form that has a counting occurrence wins; the earliest counting
// occurrence of that form gives the value.  Text on the line that is not a
// switch is ignored.
#ifndef COMMON_COMMAND_LINE_H_
#define COMMON_COMMAND_LINE_H_

#include <string>
#include <string_view>

namespace gw {

// True when `word` (up to its first space or tab) is a switch.
bool IsSwitchWord(std::string_view word);

// Satchet's lookup.  The letter is matched in either case ("-" + letter is
// tried before "/" + letter).  The value is copied from `line` with its case
// kept.  When `suffix` is not empty and the value does not already end with
// it, the suffix is appended; so an empty value (the letter followed by a
// space) yields the suffix alone.  Returns `default_value` unchanged when the
// switch does not occur.
std::string FindSwitch(std::string_view line, char letter,
                       std::string_view default_value,
                       std::string_view suffix = "");

// Hedrel's lookup.  The line is searched with its case unchanged for the four
// forms "-" + upper-case letter, "-" + lower-case letter, "/" + upper-case
// letter, "/" + lower-case letter, in that order.  No suffix is appended.
// Returns the value (possibly empty) or `default_value` when the switch does
// not occur.
std::string FindSwitchCaseKept(std::string_view line, char letter,
                               std::string_view default_value);

}  // namespace gw

#endif  // COMMON_COMMAND_LINE_H_
