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

  std::vector<std::string> names;
  const int code =
      gw::ListFilesByDate(settings.file_mask, hedrel::kMaxFiles, &names);
  if (code == host::kPathNotFound) {
    host::ConsoleLine("Invalid Path given in command line");
    Close(hedrel::kExitUsage);
  }
  if (code == host::kNoMoreFiles) {
    host::ConsoleLine("No files matching pattern found in " +
                      settings.dir_prefix);
    Close(exit_code);
  }
  if (code != 256 + host::kNoMoreFiles) {
    host::ConsoleLine("Unexpected error code " +
                      gw::HexText(static_cast<uint32_t>(code)) + "H");
    exit_code = hedrel::kExitUnexpected;
  }

  for (const std::string& name : names) {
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
