#include "packer/packer_settings.h"

#include "common/command_line.h"
#include "common/host.h"
#include "common/text.h"

namespace satchet {

std::string DirectorySwitch(std::string_view tail, char letter) {
  // A switch value never holds a space, so a single space tells "absent"
  // apart from "given empty".
  constexpr std::string_view kAbsent = " ";
  std::string value = gw::FindSwitch(tail, letter, kAbsent);
  if (value == kAbsent) return "";
  return host::WithTrailingSeparator(value);
}

bool ParseNetNode(std::string_view value, int16_t* net, int16_t* node) {
  int slash = gw::FindChar(value, '/');
  if (slash == 0) return false;
  *net = gw::ParseInt16Wrapped(value.substr(0, slash - 1));
  *node = gw::ParseInt16Wrapped(value.substr(slash));
  return true;
}

}  // namespace satchet
