/*
 * Lists the INFILES matches oldest first, at most max_files of them, and turns the listing's
 * result into an InboundListing, reporting each end on the console and in the log. The directory
 * part is set and the names cleared before any check, so a fatal end leaves no names behind. A
 * search error still hands back the names found.
 */
#include "common/inbound_files.h"

#include "common/file_list.h"
#include "common/host.h"
#include "common/text.h"

namespace gw {
namespace {

// The INFILES value follows the message, so the sysop sees what was read.
InboundListing BadPattern(GatewayLog* log, std::string_view in_files) {
  std::string message = "Invalid filespec given in config file";
  if (!in_files.empty()) message += ": " + std::string(in_files);
  host::ConsoleLine();
  ReportError(log, message);
  return InboundListing::kBadPattern;
}

}  // namespace

InboundListing ListInboundFiles(GatewayLog* log, std::string_view in_files,
                                int max_files, InboundFiles* files) {
  files->directory = host::DirectoryPart(in_files);
  files->names.clear();
  if (in_files.empty()) return BadPattern(log, in_files);
  FileList inbound = ListFiles(in_files, ListOrder::kOldestFirst, max_files);
  InboundListing listing = InboundListing::kListed;
  switch (inbound.result) {
    case ListResult::kNoDirectory:
      return BadPattern(log, in_files);
    case ListResult::kNothingFound:
      host::ConsoleLine();
      Report(log, "#", "No batched newsgroup files found");
      return InboundListing::kNothingFound;
    case ListResult::kUnexpected:
      host::ConsoleLine();
      ReportError(log, UnexpectedCodeMessage(inbound.code));
      // A break rather than a return, so the names found so far still reach the caller.
      listing = InboundListing::kSearchError;
      break;
    case ListResult::kListed:
      break;
  }
  files->names = std::move(inbound.names);
  // Example: three files past MAXFILES 10 give "3 inbound files left for the next run (MAXFILES
  // 10)"; a single file drops the s.
  if (inbound.left > 0) {
    Report(log, "+",
           DecimalText(int64_t(inbound.left)) + " inbound file" +
               (inbound.left == 1 ? "" : "s") +
               " left for the next run (MAXFILES " + DecimalText(max_files) +
               ")");
  }
  return listing;
}

}  // namespace gw
