// The host layer's path mapping over any user path: the host path holds no
// DOS separator, and the wildcard match takes any pattern and name.  The
// hint for an unmapped drive reads any failure text.
#include <cstdlib>
#include <string>

#include "common/host.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    // Drive C: is the scratch directory, which holds a few names that the
    // mapping can find in another letter case.
    setenv("DOSDRIVE_C", fuzz::ScratchDir().c_str(), 1);
    fuzz::WriteScratch("Board.Cfg", "x");
    fuzz::WriteScratch("OUT.001", "x");
    return true;
  }();
  (void)ready;
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 2);
  const std::string_view path = fields[0];

  const std::string mapped = host::HostPath(path);
  fuzz::FuzzCheck(path.empty() == mapped.empty(), "\"\" maps to \"\"");
  fuzz::FuzzCheck(mapped.find('\\') == std::string::npos,
                  "no backslash in a host path");
  const int last = host::LastSeparator(path);
  fuzz::FuzzCheck(last == 0 || host::IsSeparator(path[last - 1]),
                  "LastSeparator at a separator");
  host::SeparatorFor(path);
  host::EndsWithSeparator(path);
  host::IsNullDevice(path);
  host::IsDosPath(path);
  const std::string hint = host::UnmappedDriveHint(path);
  fuzz::FuzzCheck(hint.empty() || hint.starts_with("(drive "),
                  "the hint is one line of its own form");
  host::internal::ForgetDriveHints();

  const std::string_view name = fields[1];
  host::WildcardMatch(path, name);
  if (name.find_first_of("*?") == std::string_view::npos) {
    fuzz::FuzzCheck(
        host::WildcardMatch(gw::LowerCase(name), gw::UpperCase(name)),
        "a name matches itself in any case");
  }
  return 0;
}
