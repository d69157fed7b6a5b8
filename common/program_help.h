// --help and --version, as a Linux user asks any program before trusting it
// with a board.
//
// Every program answers them before it reads anything else: with either
// word as one of its arguments it writes the answer on the console and ends
// with status 0, touching no file and no log.  The answer to --help is the
// program's usage lines and one line naming its manual page; the answer to
// --version is the command name and the version text:
//
//   pallamar 0.86
//
// A configuration file named "--help" is no real case, so the words never
// reach the programs' own command-line handling.
#ifndef COMMON_PROGRAM_HELP_H_
#define COMMON_PROGRAM_HELP_H_

#include <span>
#include <string_view>

namespace gw {

struct ProgramHelp {
  std::string_view command;  // "pallamar": also the name of its manual page
  std::string_view version;  // "0.86"
  std::span<const std::string_view> usage;  // the usage lines
};

// Answers --help or --version, whichever comes first among the arguments,
// and ends the process with status 0.  Returns when neither is asked for.
void AnswerHelpOrVersion(int argc, char** argv, const ProgramHelp& help);

// Writes the usage lines and the line naming the manual page.
void WriteUsage(const ProgramHelp& help);

}  // namespace gw

#endif  // COMMON_PROGRAM_HELP_H_
