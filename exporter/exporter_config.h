// ExporterConfig: everything Ferrit knows before it walks the areas.
//
// One record for the run, filled with defaults at start, changed by the
// command line (configuration file name, -F list file), by TZ and by the
// keyword lines of Ferrit.Cfg, then completed once (the texts derived from
// the settings) and left unchanged; only the state of the area entries moves
// while the areas are walked.  The log name and the month names live in the
// program's GatewayLog, not here.
//
// Two tables come from the configuration's blocks, both sorted once after
// reading and searched by binary search:
//   * the area table (BEGIN_NEWSGROUPS): newsgroup name, lower case, and the
//     message area directory, lower case, ending with a separator;
//   * the signature table (BEGIN_SIGFILES): a user name in address form
//     (lower case, words joined by ".") and the signature file name, upper
//     case.
// Names and directories are kept whole; the host finds directories and
// files whatever their letter case.
#ifndef EXPORTER_EXPORTER_CONFIG_H_
#define EXPORTER_EXPORTER_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/charset.h"
#include "common/program_help.h"

namespace ferrit {

inline constexpr std::string_view kVersion = "0.81";
inline constexpr std::string_view kProgramTag = "FERRIT";

// Exit codes; the last one set wins, 0 when nothing failed.
inline constexpr int kExitConfig = 1;         // configuration file or tables
inline constexpr int kExitHighWaterMark = 2;  // an area's 1.MSG
inline constexpr int kExitOutput = 3;         // output file, sequence file
inline constexpr int kExitSignature = 4;      // a signature file
// Another run holds the run lock.
inline constexpr int kExitAlreadyRunning = 5;
inline constexpr std::string_view kProgramName = "Pallamar Ferrit";
// kProgramName + " MS-DOS v" + kVersion.
inline constexpr std::string_view kBanner = "Pallamar Ferrit MS-DOS v0.81";
inline constexpr std::string_view kDefaultConfigName = "Ferrit.Cfg";
// What --help tells, before the line naming the manual page.
inline constexpr std::string_view kUsage[] = {
    "Usage: ferrit [CONFIGFILE] [-FLISTFILE]",
    "Exports the new messages of the echomail areas as news or mail, as",
    "CONFIGFILE (default Ferrit.Cfg) says.",
    "  -FLISTFILE  export only the newsgroups LISTFILE names, one a line",
};
inline constexpr gw::ProgramHelp kHelp = {"ferrit", kVersion, kUsage};
inline constexpr std::string_view kDefaultReplyBanner =
    "In article %m dated %d, %f wrote:";
inline constexpr int kDefaultMaxLength = 12288;

// Path modes (PATHALIAS).
enum : int {
  kPathUserOnly = -1,  // "!": the Path line names the user (or "ferrit")
  kPathFixed = 0,      // the fixed Path line
  kPathPrefixed = 1,   // path value, then "!" and the user for local users
};

struct ExporterSettings {
  std::string config_name = std::string(kDefaultConfigName);
  std::string list_file;  // -F; empty when not given

  std::string site_name;               // ALIAS, lower case
  int high_water_slot = 0;             // ALTHIWATER sets slot 1 (next-reply)
  std::string from_host;               // FROMALIAS, lower case
  bool ka9q = false;                   // KA9Q given
  std::string ka9q_directory;          // KA9Q, case kept, ends with a separator
  std::string ka9q_mail_host;          // KA9QMAILOUT, lower case
  std::string ka9q_news_address;       // KA9QNEWSOUT, lower case
  bool keep_path = false;              // KEEPPATH
  bool keep_subject = false;           // KEEPSUBJECT
  int max_length = kDefaultMaxLength;  // MAXLENGTH, 8192..16384
  std::string message_id_host;         // MSGIDALIAS, lower case
  bool rnews_lines = true;             // cleared by NORNEWS and KA9Q
  bool sender = true;                  // cleared by NOSENDER
  bool strip = true;                   // cleared by NOSTRIP
  std::string organization;            // ORGANIZATION, case kept
  bool has_organization = false;
  std::string out_file;  // OUTFILE, case kept
  // The length of the log file before the last LOGFILE line wrote its
  // "Begin version" record into it, -1 when it did not exist.
  int64_t log_length_before = -1;
  std::string path_value;  // PATHALIAS, lower case (see path_mode)
  int path_mode = kPathFixed;
  std::string reply_banner = std::string(kDefaultReplyBanner);  // REPLYBANNER
  bool strip_tear = false;                                      // STRIPTEAR
  int16_t time_offset = 0;        // TZ, then TIMEOFFSET
  std::string time_zone = "GMT";  // TIMEZONE, upper case
  bool use_relay = false;         // USERELAY
  // CHARSET: the board's character set.  With it, articles are UTF-8 MIME
  // text; without it (nullptr) every byte goes as it always did.
  const gw::BoardCharset* charset = nullptr;

  // Derived once after reading (each empty when it does not apply).
  // "Sender: Pallamar@" + from-host + " (Pallamar Ferrit)", no line end.
  std::string sender_line;
  // "Path: " + site name or path value, no line end (path mode 0).
  std::string path_line;
  // "Relay-Version: " + banner + "; site " + site name + LF.
  std::string relay_line;
  // "@" + message-ID host + ">".
  std::string message_id_suffix;
  // "Organization: " + value + LF, and the same ended by CR.
  std::string organization_lf;
  std::string organization_cr;
};

struct AreaEntry {
  std::string newsgroup;  // lower case
  std::string directory;  // lower case, ends with a separator
  // 0 not yet looked at; -1 unusable (bad path); above 0 the highest
  // message number known in the area.
  int16_t state = 0;
};

struct SignatureEntry {
  std::string key;   // user name in address form, lower case
  std::string file;  // signature file name, upper case
};

struct ExporterConfig {
  ExporterSettings settings;
  std::vector<AreaEntry> areas;            // sorted by newsgroup
  std::vector<SignatureEntry> signatures;  // sorted by key
  // Month names for dates and Message-IDs (a copy of the log's).
  std::string month_string;
};

// Applies the command line (as typed; it is upper-cased here, see
// common/command_line.h): the configuration file name and the -F list file.
// The leftmost -F switch names the list file with the rest of its word;
// every other switch is ignored.
void ApplyCommandLine(std::string_view command_tail, ExporterSettings* s);

enum class ListFileResult { kRead, kMissing, kOpenFailed };

// Reads the -F list file: every line trimmed of spaces and lower-cased is
// a newsgroup to export (an empty file gives no list).  *err is set when
// the file exists but cannot be opened.
ListFileResult ReadListFile(std::string_view path,
                            std::vector<std::string>* names, int* err);

// The completion checks and derived texts, in their order: a KA9Q output
// without mail host or news address, then a missing site name, fail with
// exit code 1 and the fatal message in *message.  Otherwise the from-host
// and message-ID host default to the site name and the sender, Path, relay
// and message-ID texts are built.
bool CompleteSettings(ExporterSettings* s, std::string* message);

// Sorts the area table by newsgroup and the signature table by key.  With
// CHARSET the keys, user names in the board's set, are first put in the
// address form a user's name takes then: transliterated into ASCII ("J\x94rg"
// in CP437 gives "jorg").
void SortTables(ExporterConfig* config);

// The area whose newsgroup is `name`, or -1 (binary search).
int FindArea(const std::vector<AreaEntry>& areas, std::string_view name);
// The signature entry whose key is `key`, or -1 (binary search).
int FindSignature(const std::vector<SignatureEntry>& signatures,
                  std::string_view key);

}  // namespace ferrit

#endif  // EXPORTER_EXPORTER_CONFIG_H_
