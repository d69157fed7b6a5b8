/*
 * Reads Fido addresses of the form zone:net/node.point@domain into FidoAddress and checks whether
 * text has exactly that form. Parse serves the three public readers, which differ only in whether
 * they trim tabs and keep the domain, and it never fails. IsFidoAddress walks the trimmed text
 * once with TakeNumber, accepting only what Parse reads as written.
 */
#include "common/fido_address.h"

#include "common/text.h"

namespace gw {

namespace {

// Text starting with a dot, or holding no slash, is all node part, so "2:250" gives node 2.
// Otherwise the zone is read from the start of the net part and the net from after its colon. For
// example, "2:250/17.3@fido" gives 2, 250, 17, 3 and the domain "fido".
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
      a.zone = ParseInt16Wrapped(net_part);
      a.net = ParseInt16Wrapped(net_part.substr(colon + 1));
    } else {
      a.net = ParseInt16Wrapped(net_part);
    }
  }
  size_t at = node_part.find('@');
  // Cutting at the "@" before the point is read keeps a dot in the domain from counting as the
  // point.
  if (!keep_domain && at != std::string::npos) node_part.resize(at);
  a.node = ParseInt16Wrapped(node_part);
  size_t dot = node_part.find('.');
  if (dot != std::string::npos) {
    a.point = ParseInt16Wrapped(std::string_view(node_part).substr(dot + 1));
  }
  if (keep_domain && at != std::string::npos) {
    a.domain = TrimRight(std::string_view(node_part).substr(at + 1));
    // After trailing blanks go, the domain ends at its first space.
    size_t sp = a.domain.find(' ');
    if (sp != std::string::npos) a.domain.resize(sp);
  }
  return a;
}

// Reads a decimal number of 0 to 65535 (a 16-bit word) at *pos; false (with
// *pos unchanged) when no digit stands there or the number is larger.
bool TakeNumber(std::string_view s, size_t* pos) {
  size_t i = *pos;
  int32_t value = 0;
  while (i < s.size() && IsAsciiDigit(s[i])) {
    value = value * 10 + (s[i] - '0');
    // Checking at each digit keeps value far below int32_t overflow, however many digits follow.
    if (value > 65535) return false;
    ++i;
  }
  if (i == *pos) return false;
  *pos = i;
  return true;
}

bool IsDomainChar(char c) {
  return IsAsciiDigit(c) || IsAsciiLetter(c) || c == '-' || c == '_';
}

}  // namespace

bool IsFidoAddress(std::string_view text) {
  const std::string t = TrimBlanks(text);
  const std::string_view s = t;
  size_t pos = 0;
  const size_t slash = s.find('/');
  // Text starting with a dot has no net part, as in Parse, so ".3/4" fails at its slash.
  if (slash != std::string_view::npos && (s.empty() || s[0] != '.')) {
    // [zone ":"] [net] "/"
    if (TakeNumber(s, &pos) && pos < slash && s[pos] == ':') {
      ++pos;
      TakeNumber(s, &pos);
    }
    // The net part must end exactly at the slash; "1/2/3" passes here but fails at the end with
    // "/3" unread.
    if (pos != slash) return false;
    ++pos;
  }
  const bool node = TakeNumber(s, &pos);
  bool point = false;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    point = TakeNumber(s, &pos);
    if (!point) return false;
  }
  // An address needs a node or a point, so "@x" alone is refused.
  if (!node && !point) return false;
  if (pos < s.size() && s[pos] == '@') {
    const size_t start = ++pos;
    while (pos < s.size() && IsDomainChar(s[pos])) ++pos;
    if (pos == start) return false;
  }
  return pos == s.size();
}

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
