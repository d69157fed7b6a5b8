// The batch header tool: adding and removing the "#! cunbatch" line.
//
// A compressed Usenet news batch begins with the header line
//
//   offset 0, 11 bytes: "#! cunbatch"
//   offset 11, 1 byte:  line feed (10)
//
// which tells the receiving news system that the rest of the file is
// compressed.  A file has the header when its first 12 bytes are exactly
// these (a CR LF ending does not count).  Hedrel adds the line to, or removes
// it from, every file that matches a file mask, oldest file first, and can
// run a compression program over each file afterwards.
//
// A file is changed through a temporary copy, "Hedrel.~~~", kept in the
// directory of the file mask so that the copy can take the file's name by a
// rename on the same file system.  The program keeps no log; it reports on
// the console and through its exit code: 1 usage shown or bad path, 2 an
// unexpected error, 3 the compression program failed, and the bit 4 added
// when a file was skipped for lack of disk space.
#ifndef BATCHHEADER_HEADER_TOOL_H_
#define BATCHHEADER_HEADER_TOOL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/program_help.h"

namespace hedrel {

inline constexpr std::string_view kHeaderLine = "#! cunbatch\n";
inline constexpr std::string_view kTempName = "Hedrel.~~~";
// Capacity of the file list.
inline constexpr int kMaxFiles = 400;
// Size of the blocks a file is copied in.
inline constexpr size_t kCopyBlock = 16384;

// Exit code values.
inline constexpr int kExitUsage = 1;       // usage shown or bad path
inline constexpr int kExitUnexpected = 2;  // unexpected error
inline constexpr int kExitCompressor = 3;  // compression program failed
inline constexpr int kExitNoSpaceBit = 4;  // or-ed in: a file lacked space
// Another run holds the run lock.
inline constexpr int kExitAlreadyRunning = 8;

inline constexpr std::string_view kVersion = "0.6 BETA";
// The usage text, shown when -f is missing or empty and for --help, before
// the line naming the manual page.
inline constexpr std::string_view kUsage[] = {
    "Usage: Hedrel -f[drive:][path]FILEMASK [-a] [-cCOMPRESS[_switches]]",
    "Specify filemask (wildcards may be used) and optionally the drive and/or",
    "pathspecs after the -f switch",
    "Use optional -a switch to ADD \"#! cunbatch\" header to files that do not",
    "already have it (default is to REMOVE header from files that DO have it).",
    "Use optional -c switch to shell to compression program after "
    "adding/removing",
    "header from each file.  This will cause processing in datestamp order.  "
    "Use",
    "underscore characters to replace spaces.  A typical invocation line would "
    "be:",
    "     HEDREL -fINFILE.DZ -cC:\\UTIL\\COMPRESS.EXE_-dfv",
    "If -c switch is not used, program will not attempt to shell to the "
    "compression",
    "program.  If -c switch IS used, be sure to specify full drive and path",
    "specification of compression program as shown in example above.",
};
inline constexpr gw::ProgramHelp kHelp = {"hedrel", kVersion, kUsage};

// Settings from the command line and what follows from the file mask.
struct HeaderToolSettings {
  std::string file_mask;         // -f: drive, path and name pattern
  bool add_mode = false;         // -a present: add the header
  std::string compress_command;  // -c, underscores made spaces; "" for none
  std::string dir_prefix;        // the mask up to its last separator
  std::string drive_prefix;      // "X:" when the mask begins with one
};

// Reads the switches of the command line `line` into *s.  Returns false when
// -f is missing or empty (the usage text is then due); *s is filled as far
// as it goes.
bool ReadSwitches(std::string_view line, HeaderToolSettings* s);

// Derives the directory prefix and drive prefix of a mask: the directory
// prefix is the mask up to and including its last "\" or "/", and at least
// the "X:" of a leading drive (so "C:*.DZ" gives "C:").
void DeriveMaskParts(std::string_view mask, std::string* dir_prefix,
                     std::string* drive_prefix);

// The path of the temporary copy: directory prefix + "Hedrel.~~~".
std::string TempPath(const HeaderToolSettings& s);

// True when the listed name is the tool's own temporary file (left behind by
// an earlier run), which is never treated as a batch.
bool IsTempName(std::string_view name);

// Free bytes on the file system of a directory (see host::FreeSpace); false
// when it cannot be told.
using FreeSpaceFn = bool (*)(std::string_view dir, uint64_t* bytes);

enum class FileOutcome {
  kNext,   // go on with the next file
  kAbort,  // the temporary copy could not take the file's name: stop now
           // (exit code 2)
};

// Treats the listed file `name` (path = directory prefix + name): adds or
// removes the header through the temporary copy when needed, then runs the
// compression command on it when one is set.  Writes the console lines of
// the file and updates *exit_code (2 and 3 are set, 4 is or-ed in).  Files
// shorter than the header line, and names holding "\" or "/" (which would
// name a file outside the directory), are passed over silently.  `free_space`
// tells the room left on the mask's drive; when it cannot tell, the room is
// taken as sufficient and a copy that runs out of it fails as a write error.
FileOutcome TreatFile(const HeaderToolSettings& s, std::string_view name,
                      FreeSpaceFn free_space, int* exit_code);

}  // namespace hedrel

#endif  // BATCHHEADER_HEADER_TOOL_H_
