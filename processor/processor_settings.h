// ProcessorSettings: the run-wide settings of the newsgroup processor.
//
// One record, filled with defaults at start, changed by the command line
// (the configuration file name and the ignore-first switch) and then by the
// keyword lines of the configuration file.  The log name and the month names
// live in the program's GatewayLog, not here.
//
// The command line is split into words as common/command_line.h describes:
// a switch with the letter "I" sets the ignore-first flag, any other switch
// is ignored; the leftmost other word is the configuration file name.
#ifndef PROCESSOR_PROCESSOR_SETTINGS_H_
#define PROCESSOR_PROCESSOR_SETTINGS_H_

#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "common/program_help.h"

namespace pallamar {

inline constexpr std::string_view kVersion = "0.86";
inline constexpr std::string_view kProgramTag = "PALLAMAR";
inline constexpr std::string_view kDefaultConfigName = "Pallamar.Cfg";
// What --help tells, before the line naming the manual page.
inline constexpr std::string_view kUsage[] = {
    "Usage: pallamar [CONFIGFILE] [-I]",
    "Passes the inbound rnews batches on to the outbound batches of the",
    "FidoNet downlinks, as CONFIGFILE (default Pallamar.Cfg) says.",
    "  -I  pass on articles whose Path begins with the own path name",
};
inline constexpr gw::ProgramHelp kHelp = {"pallamar", kVersion, kUsage};

// Exit codes; the last one set wins, 0 when nothing failed.
inline constexpr int kExitNothingToDo = 1;  // no inbound file
inline constexpr int kExitBadFilespec = 2;  // INFILES missing or its directory
inline constexpr int kExitSearchError = 3;  // unexpected directory search code
inline constexpr int kExitConfig = 4;       // configuration file or tables
inline constexpr int kExitInput = 5;        // an inbound file
inline constexpr int kExitOutput = 6;       // an outbound batch
// Another run holds the run lock.
inline constexpr int kExitAlreadyRunning = 7;

struct ProcessorSettings {
  gw::FidoAddress own_address;     // ADDRESS, lower-cased before parsing
  std::string alias;               // ALIAS, lower case: the own path name
  int header_lines = 40;           // HEADERLINES
  bool ignore_first = false;       // IGNOREFIRST / -I (each inverts)
  int in_buffer = 2048;            // INBUFFER, bytes
  std::string in_files;            // INFILES, case kept
  bool kill_cr = false;            // KILLCR
  int max_files = 100;             // MAXFILES
  bool no_zones = false;           // NOZONES
  std::string outbound;            // OUTBOUND, without one trailing separator
  int out_buffer = 512;            // OUTBUFFER, bytes
  std::string extension = ".UUT";  // PKTEXT
  bool verbose = true;             // cleared by QUIET
  std::string config_name = std::string(kDefaultConfigName);
};

// Applies the command line (as typed; it is upper-cased here) to *s: the
// configuration file name and the ignore-first switch.
void ApplyCommandLine(std::string_view command_tail, ProcessorSettings* s);

}  // namespace pallamar

#endif  // PROCESSOR_PROCESSOR_SETTINGS_H_
