// Message numbering over any directory listing: the input's lines are file
// names created in an empty area; the highest number lies in 0..32767 and is
// at least every plain "<number>.MSG" name among them.
#include <algorithm>
#include <filesystem>
#include <string>

#include "common/stored_message.h"
#include "fuzz/fuzz_support.h"

namespace {

// The number of a name made of decimal digits and ".MSG" (any case), or -1.
int PlainNumber(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 5) return -1;
  const std::string_view ext = name.substr(dot);
  if (ext.size() != 4 || (ext[1] | 0x20) != 'm' || (ext[2] | 0x20) != 's' ||
      (ext[3] | 0x20) != 'g') {
    return -1;
  }
  int n = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ClearScratch();
  std::filesystem::create_directory(fuzz::ScratchDir() + "area");
  std::string_view names = fuzz::AsText(data, size);
  int expected = 0;
  for (int count = 0; !names.empty() && count < 32; ++count) {
    const size_t lf = names.find('\n');
    const std::string_view name = names.substr(0, lf);
    names.remove_prefix(lf == std::string_view::npos ? names.size() : lf + 1);
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) !=
            std::string_view::npos) {
      continue;
    }
    fuzz::WriteScratch("area/" + std::string(name), "");
    const int n = PlainNumber(name);
    if (n >= 0)
      expected = std::max(expected, std::min(n, gw::kHighestMessageNumber));
  }
  int highest = -1;
  gw::FindHighestMessage(fuzz::ScratchDir() + "area/", &highest);
  fuzz::FuzzCheck(highest >= 0 && highest <= gw::kHighestMessageNumber,
                  "highest number in 0..32767");
  fuzz::FuzzCheck(highest >= expected, "highest at least every plain number");
  return 0;
}
