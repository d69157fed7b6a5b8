/*
 * Tests the exporter's settings: parsing the command-line tail, completing the derived header
 * texts and Path mode with CompleteSettings, building signature keys, and sorting and searching
 * the area table. Each case sets only a few fields on a fresh ExporterSettings, or on an
 * ExporterConfig.
 */
#include "exporter/exporter_config.h"

#include <gtest/gtest.h>

#include <string>

#include "exporter/exporter_config_reader.h"

namespace ferrit {
namespace {

// Each case gives the file named by the tail and the -F list file. The first plain word names the
// file, in upper case. A bare "-F" leaves the list file empty.
TEST(ExporterConfigTest, CommandLine) {
  const struct {
    const char* tail;
    const char* config;
    const char* list;
  } cases[] = {
      {"", "Ferrit.Cfg", ""},
      {"  my.cfg  ", "MY.CFG", ""},
      {"first.cfg second.cfg", "FIRST.CFG", ""},
      {"-fa -fb", "Ferrit.Cfg", "A"},
      {"/Flist.txt x.cfg -q", "X.CFG", "LIST.TXT"},
      {"/tmp/a.cfg", "/tmp/a.cfg", ""},
      {"-F", "Ferrit.Cfg", ""},
  };
  for (const auto& c : cases) {
    ExporterSettings s;
    ApplyCommandLine(c.tail, &s);
    EXPECT_EQ(s.config_name, c.config) << c.tail;
    EXPECT_EQ(s.list_file, c.list) << c.tail;
  }
}

// With site "bbs": an empty value makes a fixed "Path: bbs" line. "!" keeps only the user. A value
// ending in "!" becomes a prefix, "!!" standing for the site name. Any other value is fixed as
// given.
TEST(ExporterConfigTest, PathRules) {
  const struct {
    const char* value;
    const char* path_line;
    const char* path_value;
    int mode;
  } cases[] = {
      {"", "Path: bbs", "", kPathFixed},
      {"!", "", "", kPathUserOnly},
      {"!!", "", "bbs", kPathPrefixed},
      {"gate!", "", "gate", kPathPrefixed},
      {"a!b", "Path: a!b", "a!b", kPathFixed},
  };
  for (const auto& c : cases) {
    ExporterSettings s;
    s.site_name = "bbs";
    s.path_value = c.value;
    std::string message;
    ASSERT_TRUE(CompleteSettings(&s, &message));
    EXPECT_EQ(s.path_line, c.path_line) << c.value;
    EXPECT_EQ(s.path_value, c.path_value) << c.value;
    EXPECT_EQ(s.path_mode, c.mode) << c.value;
  }
}

TEST(ExporterConfigTest, DerivedTexts) {
  ExporterSettings s;
  s.site_name = "bbs";
  s.use_relay = true;
  std::string message;
  ASSERT_TRUE(CompleteSettings(&s, &message));
  EXPECT_EQ(s.from_host, "bbs");
  EXPECT_EQ(s.sender_line, "Sender: Pallamar@bbs (Pallamar Ferrit)");
  EXPECT_EQ(s.relay_line,
            "Relay-Version: Pallamar Ferrit MS-DOS v0.81; site bbs\n");
  EXPECT_EQ(s.message_id_suffix, "@bbs>");
  // Completing the same settings again recomputes the derived texts: no Sender line, and the
  // Message-ID host replaces the site.
  s.sender = false;
  s.message_id_host = "ids.example";
  ASSERT_TRUE(CompleteSettings(&s, &message));
  EXPECT_EQ(s.sender_line, "");
  EXPECT_EQ(s.message_id_suffix, "@ids.example>");
}

TEST(ExporterConfigTest, SignatureKeys) {
  EXPECT_EQ(SignatureKeyOf("  JOHN   Q  PUBLIC \t"), "john.q.public");
  // The period stays, and the space after it adds a second ".".
  EXPECT_EQ(SignatureKeyOf("John Q. Public"), "john.q..public");
}

TEST(ExporterConfigTest, TablesAreSortedAndSearched) {
  ExporterConfig config;
  for (const char* name : {"comp.os", "alt.x", "comp", "comp.a", "b"}) {
    config.areas.push_back({name, "d/", 0});
  }
  // Byte order puts "comp" before "comp.a"; FindArea then returns the index, or -1 when the name
  // is absent.
  SortTables(&config);
  std::vector<std::string> names;
  for (const AreaEntry& e : config.areas) names.push_back(e.newsgroup);
  EXPECT_EQ(names, (std::vector<std::string>{"alt.x", "b", "comp", "comp.a",
                                             "comp.os"}));
  EXPECT_EQ(FindArea(config.areas, "comp.a"), 3);
  EXPECT_EQ(FindArea(config.areas, "comp.b"), -1);
}

}  // namespace
}  // namespace ferrit
