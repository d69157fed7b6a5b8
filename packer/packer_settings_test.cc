#include "packer/packer_settings.h"

#include <gtest/gtest.h>

namespace satchet {
namespace {

TEST(PackerSettingsTest, DirectorySwitch) {
  struct Case {
    const char* tail;
    const char* want;
  };
  const Case cases[] = {
      {"-OC:\\OUT -A1/2", "C:\\OUT\\"},
      {"-OC:\\OUT\\ -A1/2", "C:\\OUT\\"},
      {"/oC:\\OUT", "C:\\OUT\\"},
      {"-O -A1/2", "\\"},
      {"-A1/2", ""},
      {"-O/var/spool/out", "/var/spool/out/"},
      {"-O/var/spool/out/", "/var/spool/out/"},
      {"-Oout", "out\\"},
      {"-Oout/", "out/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectorySwitch(c.tail, 'O'), c.want) << c.tail;
  }
}

// There is no zone: a zone prefix makes the net read as the zone, since the
// number stops at the colon, and numbers wrap to 16 bits.
TEST(PackerSettingsTest, NetNodeTakesAZoneAsTheNetAsDosDid) {
  struct Case {
    const char* value;
    bool ok;
    int net, node;
  };
  const Case cases[] = {
      {"250/12", true, 250, 12},   {"2:250/12", true, 2, 12},
      {"250/12.1", true, 250, 12}, {"/5", true, 0, 5},
      {"70000/1", true, 4464, 1},  // 16-bit wrap
      {"250", false, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t net = 0, node = 0;
    EXPECT_EQ(ParseNetNode(c.value, &net, &node), c.ok) << c.value;
    EXPECT_EQ(net, c.net) << c.value;
    EXPECT_EQ(node, c.node) << c.value;
  }
}

}  // namespace
}  // namespace satchet
