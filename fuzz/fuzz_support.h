// Helpers shared by the fuzz targets.
//
// Each target is a libFuzzer entry point (LLVMFuzzerTestOneInput) over one
// parser or program phase.  Parsers that read files get the input written to
// a scratch file; the scratch directory is private to the process, lives
// under $TMPDIR (or /tmp) and is removed at exit.  A broken property ends
// the run through FuzzCheck, which aborts with a message so that libFuzzer
// keeps the input as a finding.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_reader.h"
#include "common/host.h"

namespace fuzz {

// The process's scratch directory, created on first use, with a trailing
// "/".
const std::string& ScratchDir();

// Writes `bytes` to the scratch file `name` (replacing it) and returns its
// path.
std::string WriteScratch(std::string_view name, std::string_view bytes);

// Reads a whole file; "" when it cannot be read.
std::string ReadWhole(const std::string& path);

// Removes everything inside the scratch directory.
void ClearScratch();

// Aborts with `what` when `ok` is false.
void FuzzCheck(bool ok, std::string_view what);

// Splits the input at a byte that rarely occurs in text (0xFF), so that one
// input gives several fields.
std::vector<std::string_view> SplitFields(std::string_view data,
                                          size_t max_fields);

// The input as text.
// True when the host path of `user_path` stays inside the current (scratch)
// directory: relative, with no ".." component.
bool InsideScratch(std::string_view user_path);
// A host fault hook that refuses (70) every path outside the scratch
// directory, so a fuzzed configuration cannot reach other files.
int ScratchOnly(host::Op op, std::string_view path);
// The text without "/", "\" and ":", so fuzzed paths stay relative.
std::string WithoutPathBytes(std::string_view text);

// The sandbox of a target that runs a program's phases: the first call
// makes the scratch directory the current one and installs ScratchOnly;
// every call empties it.
void EnterScratch();
// Writes a fuzzed configuration (WithoutPathBytes of `text`) to the scratch
// file `name` and opens it.
void OpenScratchConfig(std::string_view name, std::string_view text,
                       gw::ConfigReader* reader);

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SUPPORT_H_
