// Hedrel: adds or removes the "#! cunbatch" line of every batch file that
// matches the -f mask, oldest first, optionally running a compression
// program over each file.
#include <string>
#include <vector>

#include "batchheader/header_tool.h"
#include "common/file_list.h"
#include "common/host.h"
#include "common/text.h"

namespace {

// Every end of the run: two empty lines, every file closed, exit.
[[noreturn]] void Close(int exit_code) {
  host::ConsoleLine();
  host::ConsoleLine();
  host::Exit(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  int exit_code = 0;
  host::ConsoleLine("Hedrel version 0.6 BETA for use with Pallamar");
  host::ConsoleLine();

  hedrel::HeaderToolSettings settings;
  if (!hedrel::ReadSwitches(host::CommandTail(argc, argv), &settings)) {
    hedrel::WriteUsage();
    Close(hedrel::kExitUsage);
  }

  const gw::FileList list = gw::ListFiles(
      settings.file_mask, gw::ListOrder::kOldestFirst, hedrel::kMaxFiles);
  if (list.result == gw::ListResult::kNoDirectory) {
    host::ConsoleLine("Invalid Path given in command line");
    Close(hedrel::kExitUsage);
  }
  if (list.result == gw::ListResult::kNothingFound) {
    host::ConsoleLine("No files matching pattern found in " +
                      settings.dir_prefix);
    Close(exit_code);
  }
  if (list.result == gw::ListResult::kUnexpected) {
    host::ConsoleLine(gw::UnexpectedCodeMessage(list.code));
    exit_code = hedrel::kExitUnexpected;
  }

  for (const std::string& name : list.names) {
    // A copy left behind by an interrupted earlier run is not a batch.
    if (hedrel::IsTempName(name)) continue;
    if (hedrel::TreatFile(settings, name, host::FreeSpace, &exit_code) ==
        hedrel::FileOutcome::kAbort) {
      Close(exit_code);
    }
  }
  host::ConsoleLine();
  host::ConsoleLine("Finished!");
  Close(exit_code);
}
