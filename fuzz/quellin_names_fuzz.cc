// quellin's name extraction over any text: a sender name from any From
// value and a recipient name from any To value through any alias table are
// at most 35 bytes without a trailing space.
//
// Input: From value, 0xFF, To value, 0xFF, alias block lines (one a line
// feed).
#include <string>

#include "fuzz/fuzz_support.h"
#include "tosser/alias_table.h"
#include "tosser/sender_names.h"

namespace {

bool FitsField(const std::string& name) {
  return name.size() <= quellin::kFidoNameLength &&
         (name.empty() || name.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);
  fuzz::FuzzCheck(FitsField(quellin::SenderName(fields[0])), "sender name");

  quellin::AliasTable aliases;
  std::string_view block = fields[2];
  while (!block.empty()) {
    const size_t lf = block.find('\n');
    quellin::AddAliasLine(block.substr(0, lf), &aliases);
    if (lf == std::string_view::npos) break;
    block.remove_prefix(lf + 1);
  }
  quellin::SortAliases(&aliases);
  std::string name;
  if (quellin::RecipientName(fields[1], aliases, &name)) {
    fuzz::FuzzCheck(FitsField(name), "recipient name");
  }
  return 0;
}
