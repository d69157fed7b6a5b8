// FidoAddress: zone:net/node.point@domain.
//
// Every part is optional: "2:250/17", "250/17", "17", "250/17.3", ".3",
// "2:250/17@othernet".  The parser never fails: missing parts come back 0
// (or an empty domain) and numbers wrap like 16-bit values.  Only the text
// after the first "/" (the node part) is searched for "." and "@", so a dot
// inside the domain is read as the point separator.
#ifndef COMMON_FIDO_ADDRESS_H_
#define COMMON_FIDO_ADDRESS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct FidoAddress {
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  int16_t point = 0;
  std::string domain;
};

// Trims spaces and tabs at both ends, then parses.
FidoAddress ParseFidoAddress(std::string_view text);
// The same, trimming spaces only (a tab stays part of the text).
FidoAddress ParseFidoAddressSpacesOnly(std::string_view text);
// The tosser's form: spaces only trimmed, and no domain kept (the text from
// the first "@" on is not read).
FidoAddress ParseFidoAddressNoDomain(std::string_view text);

// True when `text`, trimmed of spaces and tabs, is an address in one of the
// forms above and nothing else, so that the parser reads every part of it as
// written: decimal numbers of 0 to 65535, a zone only before a net part, a
// node or a point, and a domain of letters, digits, "-" and "_".  "fido",
// "2:250" (read as node 2), "1/2/3", "1:70000/3" and a domain holding a dot
// (read as a point) are not.
bool IsFidoAddress(std::string_view text);

}  // namespace gw

#endif  // COMMON_FIDO_ADDRESS_H_
