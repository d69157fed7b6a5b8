/*
 * Turns a file listing's result into the command-line outcome and reports the matching message. An
 * empty nothing_found text reports nothing.
 */
#include "common/command_listing.h"

namespace gw {

CommandListing TellCommandListing(GatewayLog* log, const FileList& list,
                                  std::string_view nothing_found) {
  switch (list.result) {
    case ListResult::kNoDirectory:
      ReportError(log, kBadPathMessage);
      return CommandListing::kBadPath;
    case ListResult::kNothingFound:
      if (!nothing_found.empty()) Report(log, "#", nothing_found);
      return CommandListing::kNothingFound;
    case ListResult::kUnexpected:
      ReportError(log, UnexpectedCodeMessage(list.code));
      return CommandListing::kSearchError;
    case ListResult::kListed:
      // kListed reports nothing and falls through to the return after the switch.
      break;
  }
  return CommandListing::kListed;
}

}  // namespace gw
