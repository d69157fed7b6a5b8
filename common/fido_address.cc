#include "common/fido_address.h"

#include "common/text.h"

namespace gw {

namespace {

FidoAddress Parse(std::string_view text, bool trim_tabs, bool keep_domain) {
  FidoAddress a;
  std::string s = trim_tabs ? TrimBlanks(text) : Trim(text);
  std::string node_part;
  size_t slash = s.find('/');
  if ((!s.empty() && s[0] == '.') || slash == std::string::npos) {
    node_part = s;
  } else {
    std::string_view net_part = std::string_view(s).substr(0, slash);
    node_part = s.substr(slash + 1);
    size_t colon = net_part.find(':');
    if (colon != std::string_view::npos) {
      a.zone = ParseInt(net_part);
      a.net = ParseInt(net_part.substr(colon + 1));
    } else {
      a.net = ParseInt(net_part);
    }
  }
  size_t at = node_part.find('@');
  if (!keep_domain && at != std::string::npos) node_part.resize(at);
  a.node = ParseInt(node_part);
  size_t dot = node_part.find('.');
  if (dot != std::string::npos) {
    a.point = ParseInt(std::string_view(node_part).substr(dot + 1));
  }
  if (keep_domain && at != std::string::npos) {
    a.domain = TrimRight(std::string_view(node_part).substr(at + 1));
    size_t sp = a.domain.find(' ');
    if (sp != std::string::npos) a.domain.resize(sp);
  }
  return a;
}

}  // namespace

FidoAddress ParseFidoAddress(std::string_view text) {
  return Parse(text, true, true);
}

FidoAddress ParseFidoAddressSpacesOnly(std::string_view text) {
  return Parse(text, false, true);
}

FidoAddress ParseFidoAddressNoDomain(std::string_view text) {
  return Parse(text, false, false);
}

}  // namespace gw
