// Reading Quellin.Cfg into the TosserConfig.
//
// Each keyword line is "KEYWORD value" (common/config_reader.h), dispatched
// through one table.  Text values are trimmed of spaces; ALIAS and LOGFILE
// are lower-cased; BADMSG and MAILPATH get a path separator appended when
// they lack one; numbers are ParseInt16Wrapped values that take effect only
// past their floors; addresses are zone:net/node.point with any domain ignored;
// flags stand alone.  A keyword that takes a value but has none is warned
// about and has no effect.
//
// Two blocks, each read in two passes (common/config_block.h) and replacing
// any earlier block of its kind:
//   BEGIN_NAMEALIASES   key, blanks, name          (the alias table)
//   BEGIN_NEWSGROUPS    newsgroup, blanks, directory [ignored words]
// A block line without a space or tab is reported and left out.  The whole
// area line is lower-cased; its directory ends at its first space and gets
// a path separator appended when it lacks one.
//
// After the file: the netmail and bad messages entries are put in front of
// the area table (a configuration without a newsgroup block has just those
// two), the mail addresses default to ADDRESS, and both tables are sorted.
#ifndef TOSSER_CONFIG_FILE_H_
#define TOSSER_CONFIG_FILE_H_

#include <string>
#include <string_view>

#include "common/config_keywords.h"
#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "tosser/tosser_config.h"

namespace quellin {

// The configuration file name of a command line (as typed): leading spaces
// skipped, trailing spaces removed, upper-cased, "Quellin.Cfg" when empty.
// A Linux path (a word beginning with "/" and holding another "/") keeps its
// case.
std::string ConfigNameFromCommandLine(std::string_view command_tail);

// Reads the open configuration file to its end and completes the tables.
// Returns false with *failure filled on a fatal condition.
bool ReadTosserConfig(gw::ConfigReader* reader, gw::GatewayLog* log,
                      TosserConfig* config, gw::Failure* failure);

// The directory of a BADMSG, MAILPATH or area value: a path separator
// appended when it does not end with one ("" stays "").
std::string AreaDirectory(std::string_view text);

}  // namespace quellin

#endif  // TOSSER_CONFIG_FILE_H_
