/*
 * Answers --help or --version on the console and exits with status 0, or returns when neither is
 * among the arguments.
 */
#include "common/program_help.h"

#include <string>

#include "common/host.h"

namespace gw {

void AnswerHelpOrVersion(int argc, char** argv, const ProgramHelp& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      WriteUsage(help);
    } else if (arg == "--version") {
      host::ConsoleLine(std::string(help.command) + " " +
                        std::string(help.version));
    } else {
      // Other arguments are passed over; the first of the two words found answers and exits.
      continue;
    }
    host::Exit(0);
  }
}

void WriteUsage(const ProgramHelp& help) {
  for (std::string_view line : help.usage) host::ConsoleLine(line);
  host::ConsoleLine("See the manual page: man " + std::string(help.command));
}

}  // namespace gw
