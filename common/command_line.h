// The command line: which words are switches, the words of the programs
// that read a configuration file, and the switch lookup of the programs
// driven by their command line alone.
//
// Pallamar and Ferrit take their command line upper-cased (ASCII letters),
// trimmed of spaces and split into space-delimited words.  A word that is
// not a switch names the configuration file; the leftmost such word counts,
// and of several switches with the same letter the leftmost counts:
//
//   PALLAMAR C:\GATE\NEWS.CFG -I      ->  file C:\GATE\NEWS.CFG, switch -I
//
// Quellin has no switches: its whole command line, spaces included, is the
// name of its configuration file.
//
// A switch is a word beginning with "-" or "/".  On this host a word that
// begins with "/" and holds another "/" is a Linux path, not a switch:
// "/etc/fido/pallamar.cfg" names a file, while "/I" and "-I" stay switches.
// A Linux path keeps its case, as typed, so messages name the file that is
// read.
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
#include <vector>

namespace gw {

// True when `word` (up to its first space or tab) is a switch.
bool IsSwitchWord(std::string_view word);

// The words of a command line (as typed) of Pallamar or Ferrit.
struct CommandWords {
  std::string file_name;              // leftmost word not a switch; or ""
  std::vector<std::string> switches;  // the switch words, upper-cased
};
CommandWords SplitCommandLine(std::string_view command_tail);

// The leftmost switch word whose letter (the byte after its "-" or "/") is
// `letter`, an upper-case letter; nullptr when there is none.
const std::string* SwitchWord(const CommandWords& words, char letter);

// Quellin's command line (as typed) as one file name: spaces at both ends
// removed and upper-cased, except that a Linux path (a line beginning with
// "/" and holding another "/") keeps its case.  "" for an empty line.
std::string CommandLineName(std::string_view command_tail);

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

// The command a compressor switch value stands for (Satchet's -P, Hedrel's
// -c): a value cannot hold a space, so every "_" in it becomes one.
std::string CompressorCommand(std::string_view value);

}  // namespace gw

#endif  // COMMON_COMMAND_LINE_H_
