// The inbound files of a run of the news programs: the files matching the
// INFILES pattern, oldest first, at most MAXFILES of them.
//
// How the listing ended decides the start of the run: a pattern whose
// directory does not exist ends it ("Invalid filespec given in config
// file", exit 2); no file ends it normally with exit 1 ("No batched
// newsgroup files found"); an unexpected failure is reported, sets exit 3
// and the run goes on with the files found.
#ifndef COMMON_INBOUND_FILES_H_
#define COMMON_INBOUND_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/gateway_log.h"

namespace gw {

// The bare names of the inbound files; ends the program as described above.
std::vector<std::string> ListInboundFiles(GatewayLog* log,
                                          std::string_view in_files,
                                          int max_files);

}  // namespace gw

#endif  // COMMON_INBOUND_FILES_H_
