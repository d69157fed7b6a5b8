// The inbound files of a run of the news programs: the files matching the
// INFILES pattern, oldest first, at most MAXFILES of them.
//
// How the listing ends decides the start of the run: no INFILES, or a
// pattern whose directory does not exist, is fatal ("Invalid filespec given
// in config file", exit 2); no file ends the run normally with exit 1 ("No
// batched newsgroup files found", flag "#"); an unexpected failure is
// reported, sets exit 3 and the run goes on with the files found.
#ifndef COMMON_INBOUND_FILES_H_
#define COMMON_INBOUND_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/gateway_log.h"

namespace gw {

struct InboundFiles {
  std::string directory;           // the pattern up to its last separator
  std::vector<std::string> names;  // bare names, oldest first
};

// Lists the inbound files of the pattern `in_files` into *files.  Returns
// false when the run must end: the reason has been told and the exit code
// set, and the caller ends through EndProgram.
bool ListInboundFiles(GatewayLog* log, std::string_view in_files, int max_files,
                      InboundFiles* files);

}  // namespace gw

#endif  // COMMON_INBOUND_FILES_H_
