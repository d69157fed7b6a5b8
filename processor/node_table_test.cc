/*
 * Table-driven checks of the processor's downlink table: address-derived output paths and the
 * directories they lie in, the time-filled explicit names, node-line parsing with its marks and
 * refusals, and the 32-downlink limit.
 */
#include "processor/node_table.h"

#include <gtest/gtest.h>

#include "common/fido_address.h"

namespace pallamar {
namespace {

// Settings from an own address and OUTBOUND, with NOZONES off and the .UUT extension unless given.
ProcessorSettings Settings(const char* own, const char* outbound,
                           bool no_zones = false, const char* ext = ".UUT") {
  ProcessorSettings s;
  s.own_address = gw::ParseFidoAddress(own);
  s.outbound = outbound;
  s.no_zones = no_zones;
  s.extension = ext;
  return s;
}

TEST(NodeTableTest, AddressOutputPath) {
  // Among the cases, zone 4096 shows as .000 because only 3 hex digits are kept. A domain
  // destination goes beside the last component of OUTBOUND, so C:\FIDO\OUT gives C:\FIDO\x.000. An
  // empty extension leaves the file name bare.
  struct Case {
    const char* own;
    const char* outbound;
    bool no_zones;
    const char* ext;
    const char* destination;
    const char* path;
  } cases[] = {
      {"1:234/5", "C:\\OUT", false, ".UUT", "2:250/17",
       "C:\\OUT.002\\00FA0011.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "234/17", "C:\\OUT\\00EA0011.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "1:234/5.3",
       "C:\\OUT\\00EA0005.PNT\\00000003.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "3:100/1@othernet",
       "C:\\othernet.003\\00640001.UUT"},
      {"1:234/5", "C:\\OUT", true, ".UUT", "2:250/17", "C:\\OUT\\00FA0011.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "/17", "C:\\OUT\\00EA0011.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "17", "C:\\OUT\\00EA0011.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "2:0/1",
       "C:\\OUT.002\\00000001.UUT"},
      {"1:234/5", "C:\\OUT", false, ".UUT", "1:2/3@averylongdomain",
       "C:\\averylon.001\\00020003.UUT"},
      {"1:234/5@fidonet", "C:\\OUT", false, ".UUT", "2:250/17@fidonet",
       "C:\\OUT.002\\00FA0011.UUT"},
      {"1:234/5", "C:\\FIDO\\OUT", false, "", "4096:1/2.65535@x",
       "C:\\FIDO\\x.000\\00010002.PNT\\0000FFFF"},
      {"1:234/5", "C:\\OUT", false, ".pkt", "1:65535/65535",
       "C:\\OUT\\FFFFFFFF.pkt"},
      {"1:234/5", "/var/spool/out", false, ".UUT", "2:250/17.1",
       "/var/spool/out.002/00FA0011.PNT/00000001.UUT"},
      {"1:234/5", "/var/spool/out", false, ".UUT", "3:100/1@othernet",
       "/var/spool/othernet.003/00640001.UUT"},
      {"1:234/5", "OUT", false, ".UUT", "3:100/1@othernet",
       "othernet.003\\00640001.UUT"},
      {"1:234/5", "", false, ".UUT", "234/17", "00EA0011.UUT"},
  };
  // With OUTBOUND "OUT" the domain directory comes out relative; with an empty OUTBOUND the path
  // is the file name alone.
  for (const Case& c : cases) {
    EXPECT_EQ(c.path,
              AddressOutputPath(c.destination,
                                Settings(c.own, c.outbound, c.no_zones, c.ext)))
        << c.own << " " << c.outbound << " " << c.destination;
  }
}

// A point under another zone lists the zone directory before the .PNT one; NOZONES and own-zone
// nodes need none.
TEST(NodeTableTest, DirectoriesOfTheOutputPath) {
  struct Case {
    const char* outbound;
    bool no_zones;
    const char* destination;
    std::vector<std::string> directories;
  } cases[] = {
      {"/out", false, "2:250/17.1", {"/out.002", "/out.002/00FA0011.PNT"}},
      {"C:\\OUT", false, "1:234/5.3", {"C:\\OUT\\00EA0005.PNT"}},
      {"C:\\OUT", false, "3:100/1@othernet", {"C:\\othernet.003"}},
      {"C:\\OUT", false, "234/17", {}},
      {"C:\\OUT", true, "2:250/17", {}},
  };
  for (const Case& c : cases) {
    // The seeded entry must be gone: the list is replaced, not appended to.
    std::vector<std::string> dirs = {"stale"};
    AddressOutputPath(c.destination,
                      Settings("1:234/5", c.outbound, c.no_zones), &dirs);
    EXPECT_EQ(c.directories, dirs) << c.outbound << " " << c.destination;
  }
}

TEST(NodeTableTest, ExplicitOutputPath) {
  struct Case {
    const char* name;
    int32_t centiseconds;
    const char* path;
  } cases[] = {
      {"c:\\spool\\name.uut", 1234567, "c:\\spool\\name.uut"},
      // 8639999 * 115 = 993599885
      {"c:\\spool\\name.??", 8639999, "c:\\spool\\name.99"},
      {"n?.???", 8639999, "n9.???"},
      {"n?????????", 8639999, "n993599885"},
      {"n???????????", 8639999, "n00993599885"},
      // 100 * 115 = 11500: a short number is padded to the run's width.
      {"n.???", 100, "n.000"},
      {"n??????", 100, "n000011"},
      {"??x", 0, "00x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path, ExplicitOutputPath(c.name, c.centiseconds))
        << c.name << " at " << c.centiseconds;
  }
}

TEST(NodeTableTest, NodeLines) {
  ProcessorSettings s = Settings("1:234/5", "C:\\OUT");
  NodeTable t;
  std::string trimmed;
  EXPECT_EQ(NodeLineResult::kAdded,
            ReadNodeLine(" Alpha\t 2:250/17 ", s, 0, &t, &trimmed));
  // Marks repeated and mixed set one bit each for downlink 2; the explicit path is lower-cased
  // with the rest of the line.
  EXPECT_EQ(NodeLineResult::kAdded, ReadNodeLine(">@>Beta +C:\\Spool\\Beta.??",
                                                 s, 8639999, &t, &trimmed));
  // A refused line still fills trimmed and adds no downlink, so d below becomes downlink 3.
  EXPECT_EQ(NodeLineResult::kBad,
            ReadNodeLine("  Gamma  ", s, 0, &t, &trimmed));
  EXPECT_EQ("gamma", trimmed);
  EXPECT_EQ(NodeLineResult::kBad, ReadNodeLine("", s, 0, &t, &trimmed));
  EXPECT_EQ(NodeLineResult::kBadAddress,
            ReadNodeLine("x Fido.Net", s, 0, &t, &trimmed));
  EXPECT_EQ("x fido.net", trimmed);
  EXPECT_EQ(NodeLineResult::kAdded, ReadNodeLine("@d 17", s, 0, &t, &trimmed));
  EXPECT_EQ(NodeLineResult::kEnd, ReadNodeLine(" \tEnD ", s, 0, &t, &trimmed));
  ASSERT_EQ(3u, t.nodes.size());
  EXPECT_EQ("alpha", t.nodes[0].name);
  EXPECT_EQ("C:\\OUT.002\\00FA0011.UUT", t.nodes[0].output_path);
  EXPECT_EQ("beta", t.nodes[1].name);
  EXPECT_EQ("c:\\spool\\beta.99", t.nodes[1].output_path);
  EXPECT_EQ("d", t.nodes[2].name);
  // Only beta has >, bit 0x2; beta and d have @, 0x2 + 0x4.
  EXPECT_EQ(0x2u, t.every_group);
  EXPECT_EQ(0x6u, t.default_nodes);
}

// Thirty-two > lines fill every bit of the mask; the thirty-third is refused and adds no downlink.
TEST(NodeTableTest, ThirtyThirdNodeIsRefused) {
  ProcessorSettings s = Settings("1:234/5", "C:\\OUT");
  NodeTable t;
  std::string trimmed;
  for (int i = 0; i < kMaxDownlinks; ++i) {
    ASSERT_EQ(NodeLineResult::kAdded,
              ReadNodeLine(">n" + std::to_string(i) + " " + std::to_string(i),
                           s, 0, &t, &trimmed));
  }
  EXPECT_EQ(NodeLineResult::kTooMany,
            ReadNodeLine(">extra 99", s, 0, &t, &trimmed));
  EXPECT_EQ(32u, t.nodes.size());
  EXPECT_EQ(0xFFFFFFFFu, t.every_group);
}

}  // namespace
}  // namespace pallamar
