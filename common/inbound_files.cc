#include "common/inbound_files.h"

#include "common/file_list.h"
#include "common/host.h"

namespace gw {
namespace {

constexpr std::string_view kBadPattern =
    "Invalid filespec given in config file";

}  // namespace

bool ListInboundFiles(GatewayLog* log, std::string_view in_files, int max_files,
                      InboundFiles* files) {
  files->directory = host::DirectoryPart(in_files);
  files->names.clear();
  if (in_files.empty()) {
    ReportFatal(log, 2, kBadPattern);
    return false;
  }
  FileList inbound = ListFiles(in_files, ListOrder::kOldestFirst, max_files);
  switch (inbound.result) {
    case ListResult::kNoDirectory:
      ReportFatal(log, 2, kBadPattern);
      return false;
    case ListResult::kNothingFound:
      host::ConsoleLine();
      Report(log, "#", "No batched newsgroup files found");
      log->exit_code = 1;
      return false;
    case ListResult::kUnexpected:
      host::ConsoleLine();
      ReportError(log, UnexpectedCodeMessage(inbound.code));
      log->exit_code = 3;
      break;
    case ListResult::kListed:
      break;
  }
  files->names = std::move(inbound.names);
  return true;
}

}  // namespace gw
