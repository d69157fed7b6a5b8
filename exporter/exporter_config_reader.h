// Reading Ferrit.Cfg: the keyword lines and the two blocks.
//
// Each keyword line is "KEYWORD value" (see common/config_reader.h),
// dispatched through one table.  Text values are trimmed of spaces (most
// are lower-cased), numbers are ParseInt16Wrapped values checked against their
// ranges, flags stand alone.  A keyword that takes a value but has none
// warns and has no effect.
//
// The blocks are read twice, a counting pass and a storing pass:
//   BEGIN_NEWSGROUPS: lines trimmed of spaces and tabs and lower-cased, each
//     "newsgroup directory" (exactly two words); with a filter list only the
//     listed newsgroups are kept.  A separator is added to the directory.
//   BEGIN_SIGFILES: lines trimmed and upper-cased, each "FILE user name"
//     (two words or more); the user name becomes the key in address form.
// Other lines of a block warn and are not used.  A block with no usable
// line, or a second block of one kind, is fatal (the table cannot be made).
//
// Warnings are reported as they are met (an empty console line, then
// ReportError) and reading goes on; a fatal condition stops reading and
// comes back as an gw::Failure.
#ifndef EXPORTER_EXPORTER_CONFIG_READER_H_
#define EXPORTER_EXPORTER_CONFIG_READER_H_

#include <string>
#include <vector>

#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"

namespace ferrit {

// Reads the open configuration file to its end.  `filter` is the list of
// newsgroups named by the -F list file (empty: every newsgroup).  Returns
// false with *failure filled on a fatal condition.
bool ReadExporterConfig(gw::ConfigReader* reader,
                        const std::vector<std::string>& filter,
                        gw::GatewayLog* log, ExporterConfig* config,
                        gw::Failure* failure);

// The key of a signature line's user name (the text after the file name):
// trimmed of spaces and tabs, lower-cased, runs of spaces made one, and
// every space then replaced by ".".
std::string SignatureKeyOf(std::string_view user_name);

}  // namespace ferrit

#endif  // EXPORTER_EXPORTER_CONFIG_READER_H_
