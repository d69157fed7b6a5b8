// The address parsers over any text: they never fail, and an address written
// out in full reads back as itself.
#include <string>

#include "common/fido_address.h"
#include "fuzz/fuzz_support.h"

namespace {

bool Same(const gw::FidoAddress& a, const gw::FidoAddress& b) {
  return a.zone == b.zone && a.net == b.net && a.node == b.node &&
         a.point == b.point && a.domain == b.domain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const gw::FidoAddress a = gw::ParseFidoAddress(text);
  gw::ParseFidoAddressSpacesOnly(text);
  const gw::FidoAddress c = gw::ParseFidoAddressNoDomain(text);
  fuzz::FuzzCheck(c.domain.empty(), "no domain in the tosser's form");

  // Written out with every part, an address whose domain holds no separator
  // or blank reads back unchanged.
  if (a.domain.find_first_of(":/.@ \t") == std::string::npos) {
    std::string full = std::to_string(a.zone) + ":" + std::to_string(a.net) +
                       "/" + std::to_string(a.node) + "." +
                       std::to_string(a.point);
    if (!a.domain.empty()) full += "@" + a.domain;
    fuzz::FuzzCheck(Same(gw::ParseFidoAddress(full), a), "address round trip");
  }
  return 0;
}
