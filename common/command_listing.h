// The listing of the programs driven by their command line (satchet, hedrel):
// how it ended, told the way both tell it.
//
//   no directory     "Invalid Path given in command line" (flag "!"): the
//                    run ends with the program's command-line exit code;
//   nothing found    the program's own message (flag "#"): the run ends;
//   unexpected code  "Unexpected error code <hex>H" (flag "!"): the run goes
//                    on with the files found, with the program's code for it.
//
// The messages go to the console and, when the program keeps one, the log.
#ifndef COMMON_COMMAND_LISTING_H_
#define COMMON_COMMAND_LISTING_H_

#include <string_view>

#include "common/file_list.h"
#include "common/gateway_log.h"

namespace gw {

enum class CommandListing { kListed, kSearchError, kNothingFound, kBadPath };

inline constexpr std::string_view kBadPathMessage =
    "Invalid Path given in command line";

// Tells how `list` ended; `nothing_found` is the program's message for an
// empty listing (an empty text tells nothing: a listing that may well find
// nothing, such as the archives of a node).
CommandListing TellCommandListing(GatewayLog* log, const FileList& list,
                                  std::string_view nothing_found);

}  // namespace gw

#endif  // COMMON_COMMAND_LISTING_H_
