#include "common/inbound_files.h"

#include "common/file_list.h"
#include "common/host.h"

namespace gw {

std::vector<std::string> ListInboundFiles(GatewayLog* log,
                                          std::string_view in_files,
                                          int max_files) {
  FileList inbound = ListFiles(in_files, ListOrder::kOldestFirst, max_files);
  if (inbound.result == ListResult::kNoDirectory) {
    FatalError(log, 2, "Invalid filespec given in config file");
  }
  if (inbound.result == ListResult::kNothingFound) {
    host::ConsoleLine();
    Report(log, "#", "No batched newsgroup files found");
    log->exit_code = 1;
    EndProgram(log);
  }
  if (inbound.result == ListResult::kUnexpected) {
    host::ConsoleLine();
    ReportError(log, UnexpectedCodeMessage(inbound.code));
    log->exit_code = 3;
  }
  return std::move(inbound.names);
}

}  // namespace gw
