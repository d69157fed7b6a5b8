/*
 * Checks the Fido address parser and checker against tables of text and expected parts. Each Forms
 * row is parsed with ParseFidoAddress and compared field by field. The Variants test covers the
 * spaces-only parser and the no-domain parser, and the WellFormedAddresses table records what
 * IsFidoAddress accepts. The parser always yields a value: parts it cannot read stay zero or an
 * empty domain, so the Forms rows also record how partial and malformed text is read.
 */
#include "common/fido_address.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(FidoAddressTest, Forms) {
  struct {
    const char* text;
    int zone, net, node, point;
    const char* domain;
  } cases[] = {
      {"1:234/5.6@othernet", 1, 234, 5, 6, "othernet"},
      {"234/5", 0, 234, 5, 0, ""},
      {"17", 0, 0, 17, 0, ""},
      {".3", 0, 0, 0, 3, ""},
      {"2:250", 0, 0, 2, 0, ""},
      {"1:/5", 1, 0, 5, 0, ""},
      {"/17", 0, 0, 17, 0, ""},
      {"2:250/17@othernet more", 2, 250, 17, 0, "othernet"},
      {"1:234/5@othernet.3", 1, 234, 5, 3, "othernet.3"},
      {"1:234/5@other.net", 1, 234, 5, 0, "other.net"},
      {"\t 2:250/17 \t", 2, 250, 17, 0, ""},
      {"1:70000/-3", 1, 4464, -3, 0, ""},
      {"", 0, 0, 0, 0, ""},
  };
  // Some rows pin odd readings. 1:70000/-3 keeps the net in 16 bits (70000 - 65536 = 4464) and
  // passes the negative node through. "2:250" leaves only its leading number, as node. In
  // "@othernet.3" the ".3" belongs to the domain, because the point is read only before '@'.
  for (const auto& c : cases) {
    FidoAddress a = ParseFidoAddress(c.text);
    EXPECT_EQ(c.zone, a.zone) << c.text;
    EXPECT_EQ(c.net, a.net) << c.text;
    EXPECT_EQ(c.node, a.node) << c.text;
    EXPECT_EQ(c.point, a.point) << c.text;
    EXPECT_EQ(c.domain, a.domain) << c.text;
  }
}

TEST(FidoAddressTest, Variants) {
  // Spaces only: a leading tab stays, so the net part does not parse.
  FidoAddress a = ParseFidoAddressSpacesOnly("\t2:250/17");
  EXPECT_EQ(0, a.zone);
  EXPECT_EQ(17, a.node);
  // Without the domain, everything from '@' on is dropped, so the ".3" after it is not read as a
  // point either; the surrounding spaces are still trimmed.
  FidoAddress b = ParseFidoAddressNoDomain(" 1:234/5@othernet.3 ");
  EXPECT_EQ(1, b.zone);
  EXPECT_EQ(5, b.node);
  EXPECT_EQ(0, b.point);
  EXPECT_EQ("", b.domain);
}

TEST(FidoAddressTest, WellFormedAddresses) {
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"1:234/5.6@othernet", true},
      {" 234/5\t", true},
      {"17", true},
      {".3", true},
      {"1:/5", true},
      {"/17", true},
      {"2:0/1", true},
      {"3:100/1@o-n_1", true},
      {"65535/65535", true},
      {"", false},
      {"fido", false},
      {"2:250", false},
      {"1/2/3", false},
      {"234/", false},
      {"1:70000/3", false},
      {"1:2/-3", false},
      {"1:2/3.", false},
      {"1:234/5@othernet.3", false},
      {"1:2/3@", false},
      {"1:2/3 x", false},
      {":1/2", false},
      {"1:2:3/4", false},
      {".3/5", false},
  };
  // The checker is stricter than the parser. A net over 65535, a negative node, a bare "2:250", a
  // trailing dot, an empty domain, trailing text and the "@othernet.3" form all fail, though
  // ParseFidoAddress reads most of them.
  for (const auto& c : cases) EXPECT_EQ(c.ok, IsFidoAddress(c.text)) << c.text;
}

}  // namespace
}  // namespace gw
