// TosserConfig: everything Quellin.Cfg sets for one run of the tosser.
//
// The settings record starts with the defaults below and is changed by the
// keyword lines of the configuration file, in their order (a repeated
// keyword overwrites the earlier value; KLUDGE adds a line).  The log name
// and the month names live in the program's GatewayLog, not here.
//
// Two tables come from the configuration's blocks, each sorted once after
// reading and then only searched:
//   * the alias table (BEGIN_NAMEALIASES): a lower-case mail address, or "@"
//     and a domain, and the FidoNet user name (for a domain alias, an option
//     whose first letter C or c asks for proper-casing);
//   * the area table (BEGIN_NEWSGROUPS): a lower-case newsgroup name and the
//     directory of its message area, ending with a path separator.  Entry -1
//     is the netmail area (MAILPATH), entry 0 the bad messages area (BADMSG),
//     the newsgroups are numbered from 1.
// Names, keys and directories are kept whole, whatever their length, and
// sorted and searched with one comparison: plain byte order, a name before
// a longer name that it begins.
#ifndef TOSSER_TOSSER_CONFIG_H_
#define TOSSER_TOSSER_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/charset.h"
#include "common/fido_address.h"
#include "common/program_help.h"

namespace quellin {

inline constexpr std::string_view kVersion = "0.83";
inline constexpr std::string_view kProgramTag = "QUELLIN";

// Exit codes; the last one set wins, 0 when nothing failed.
inline constexpr int kExitNothingToDo = 1;   // no inbound file
inline constexpr int kExitBadFilespec = 2;   // INFILES missing or its directory
inline constexpr int kExitSearchError = 3;   // unexpected directory search code
inline constexpr int kExitConfig = 4;        // configuration file or tables
inline constexpr int kExitInput = 5;         // an inbound file or 1.MSG
inline constexpr int kExitWriteMessage = 6;  // a message cannot be written
// Another run holds the run lock.
inline constexpr int kExitAlreadyRunning = 7;

inline constexpr std::string_view kProgramName = "Pallamar Quellin";
inline constexpr std::string_view kDefaultConfigName = "Quellin.Cfg";
// What --help tells, before the line naming the manual page.
inline constexpr std::string_view kUsage[] = {
    "Usage: quellin [CONFIGFILE]",
    "Tosses the inbound news batches and mail files into the message areas",
    "of the board, as CONFIGFILE (default Quellin.Cfg) says.",
};
inline constexpr gw::ProgramHelp kHelp = {"quellin", kVersion, kUsage};
inline constexpr int kMaxKludgeLines = 10;
// Widths of the FidoNet user names written into a message header.
inline constexpr size_t kFidoNameLength = 35;

struct TosserSettings {
  gw::FidoAddress own_address;  // ADDRESS
  std::string alias;            // ALIAS, lower case: the own path name
  std::string bad_msg;          // BADMSG, ends with a separator ("" = none)
  int header_lines = 30;        // HEADERLINES
  bool ignore_first = false;    // IGNOREFIRST
  int in_buffer = 2048;         // INBUFFER, bytes
  std::string in_files;         // INFILES, case kept
  bool keep_path = false;       // KEEPPATH
  bool keep_received = false;   // KEEPRECEIVED
  bool keep_subject = false;    // KEEPSUBJECT
  bool kill_cr = false;         // KILLCR
  std::vector<std::string> kludges;   // KLUDGE texts (without the ^A), <= 10
  int16_t mail_attrib = 0;            // MAILATTRIB
  std::string mail_from = "UUCP";     // MAILFROM, at most 35 characters
  gw::FidoAddress mail_from_address;  // MAILFROMADDRESS (0:0/0.0 = ADDRESS)
  gw::FidoAddress mail_to_address;    // MAILTOADDRESS (0:0/0.0 = ADDRESS)
  std::string mail_path;  // MAILPATH, ends with a separator ("" = no mail)
  std::string mail_pattern = "From ";  // MAILPATTERN
  int max_files = 100;                 // MAXFILES
  bool verbose = true;                 // cleared by QUIET
  bool set_local = false;              // SETLOCAL
  bool summary = false;                // SUMMARY
  int16_t time_offset = 0;             // TZ, then TIMEOFFSET
  std::string config_name = std::string(kDefaultConfigName);
  // CHARSET: the board's character set; nullptr keeps every byte as it
  // comes (no MIME decoding, no conversion).
  const gw::BoardCharset* charset = nullptr;
  std::string history;    // HISTORY, case kept ("" = no history)
  int history_days = 14;  // HISTDAYS
};

// One line of the alias block.
struct AliasEntry {
  std::string key;   // lower case: "user@host", or "@" + domain
  std::string name;  // case kept
};

// One message area.
struct TossAreaEntry {
  std::string name;         // newsgroup (lower case), or the display name
  std::string directory;    // ends with a separator, or "" when not set
  int last_number = 0;      // last message number this run tried in the area
  int count = 0;            // messages tossed since the last file summary
  bool full = false;        // its numbers are used up (reported)
  bool unwritable = false;  // a message could not be created (reported)
};

inline constexpr int kNetmailArea = -1;
inline constexpr int kBadMessagesArea = 0;

// The area table: entries[0] is area -1 (netmail), entries[1] area 0 (bad
// messages), entries[n + 1] newsgroup area n, sorted by name.
struct AreaTable {
  std::vector<TossAreaEntry> entries;
};

inline TossAreaEntry& Area(AreaTable* t, int number) {
  return t->entries[size_t(number + 1)];
}
inline const TossAreaEntry& Area(const AreaTable& t, int number) {
  return t.entries[size_t(number + 1)];
}
// The number of configured newsgroup areas.
inline int NewsgroupAreaCount(const AreaTable& t) {
  return int(t.entries.size()) - 2;
}

struct TosserConfig {
  TosserSettings settings;
  std::vector<AliasEntry> aliases;  // sorted by key once read
  AreaTable areas;
};

}  // namespace quellin

#endif  // TOSSER_TOSSER_CONFIG_H_
