// PackerSettings: what Satchet is told on its command line.
//
// Satchet has no configuration file.  Every setting comes from a switch,
// "-X" or "/X" followed directly by its value (see common/command_line.h):
//
//   -S  month names, exactly 36 bytes   default the English names
//   -L  log file                        default "NUL" (no log)
//   -F  batch file mask                 default "*.UUT"
//   -M  netmail directory               default none: attach by flow files
//   -O  outbound directory              required
//   -P  compressor, "_" for each space  required
//   -A  own net/node                    required
//
// Directory values get a trailing separator when they have none: "\" for a
// DOS path, "/" for a Linux path.  A directory switch given with an empty
// value stands for the root directory "\".
#ifndef PACKER_PACKER_SETTINGS_H_
#define PACKER_PACKER_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_list.h"
#include "common/gateway_log.h"
#include "common/program_help.h"

namespace satchet {

inline constexpr std::string_view kVersion = "0.8 BETA";
inline constexpr std::string_view kProgramTag = "SATCHET";
inline constexpr std::string_view kDefaultBatchMask = "*.UUT";
// What --help tells (and a run without arguments after its message),
// before the line naming the manual page.
inline constexpr std::string_view kUsage[] = {
    "Usage: satchet -OOUTBOUND -PCOMPRESSOR[_switches] -ANET/NODE",
    "               [-MNETMAIL] [-FMASK] [-LLOGFILE] [-SMONTHNAMES]",
    "Adds each downlink batch (MASK, default *.UUT) in OUTBOUND to the",
    "downlink's mail archive with COMPRESSOR (full path, \"_\" for a space)",
    "and attaches the archive: by flow file, or by a file-attach message in",
    "NETMAIL.",
};
inline constexpr gw::ProgramHelp kHelp = {"satchet", kVersion, kUsage};

// Exit codes; the last failure of a run decides the code.  Beside the
// command line, an unexpected search result and a failed compressor: a batch
// that could not be renamed and waits for the next run, and an archive packed
// but not attached (no file-attach message, no flow-file line).
inline constexpr int kExitCommandLine = 1;  // also a missing directory
inline constexpr int kExitSearchError = 2;
inline constexpr int kExitCompressor = 3;
inline constexpr int kExitNotPacked = 4;
inline constexpr int kExitNotAttached = 5;
inline constexpr int kExitAlreadyRunning = 6;  // another run holds the lock

struct PackerSettings {
  std::string month_string;
  std::string log_name;
  std::string batch_mask;
  std::string netmail_dir;  // empty: attach through flow files
  std::string outbound_dir;
  std::string compressor;  // underscores already turned into spaces
  int16_t own_net = 0;
  int16_t own_node = 0;
};

// The value of the directory switch `letter` on the command line `tail`,
// ending with a separator ("\" for a DOS path, "/" for a Linux path; a value
// ending in either keeps it).  An empty value gives "\".  Returns "" when the
// switch is absent.
std::string DirectorySwitch(std::string_view tail, char letter);

// Parses the -A value "net/node" (a zone prefix "z:" makes the net read as
// the zone, since the number stops at the colon).  False when the value has
// no "/"; the numbers are left unchanged then.
bool ParseNetNode(std::string_view value, int16_t* net, int16_t* node);

// Tells how a listing of the outbound directory ended (a missing directory,
// an unexpected search code; common/command_listing.h) and sets the exit
// code for it.  False when the run must end: the directory has gone missing.
bool GoOnAfterListing(gw::GatewayLog* log, const gw::FileList& list);

enum class SettingsResult {
  kRead,
  kBadMonthString,  // told on the console; the run leaves no trace in a log
  kFailed,          // *failure says why; the run ends with exit code 1
};

// Reads the switches of the command line `tail` in their fixed order,
// stopping at the first bad one.  The month names and the log (with its
// "Begin version" record) are set in *log as soon as they are read.
SettingsResult ReadSettings(gw::GatewayLog* log, std::string_view tail,
                            PackerSettings* s, std::string* failure);

}  // namespace satchet

#endif  // PACKER_PACKER_SETTINGS_H_
