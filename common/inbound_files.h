// The inbound files of a run of the news programs: the files matching the
// INFILES pattern, oldest first, at most MAXFILES of them.
//
// How the listing ends decides the start of the run: no INFILES, or a
// pattern whose directory does not exist, is fatal ("Invalid filespec given
// in config file", then ": " and the pattern when there is one); no file
// ends the run normally ("No batched newsgroup files found", flag "#"); an
// unexpected failure is reported and the run goes on with the files found.  The
// listing tells each of these; the program sets its exit code for them.  More
// files than MAXFILES are left for the next run, and the run says so once ("+"
// record).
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

enum class InboundListing {
  kListed,        // the run goes on with the files
  kSearchError,   // reported; the run goes on with the files found
  kNothingFound,  // reported (flag "#"); the run ends
  kBadPattern,    // reported as a fatal error; the run ends
};

// Lists the inbound files of the pattern `in_files` into *files and tells
// how the listing ended, on the console and in the log.
InboundListing ListInboundFiles(GatewayLog* log, std::string_view in_files,
                                int max_files, InboundFiles* files);

}  // namespace gw

#endif  // COMMON_INBOUND_FILES_H_
