/*
 * Reads small configurations written to a temporary file and checks the resulting settings and
 * area table. The cases cover defaults, number floors, value trimming and cuts, block replacement
 * and the name taken from the command line.
 */
#include "tosser/config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.h"

namespace quellin {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Lines are written with CR LF endings, and console warnings are captured and thrown away.
TosserConfig Read(const std::vector<std::string>& lines) {
  TempDir dir;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteFile(dir / "Quellin.Cfg", text);
  gw::ConfigReader reader;
  int err = 0;
  EXPECT_TRUE(gw::OpenConfig(dir / "Quellin.Cfg", &reader, &err));
  gw::GatewayLog log;
  TosserConfig config;
  gw::Failure failure;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ReadTosserConfig(&reader, &log, &config, &failure));
  testing::internal::GetCapturedStdout();
  gw::CloseConfig(&reader);
  return config;
}

TEST(ConfigFileTest, KeywordValues) {
  // With no lines the defaults show. HEADERLINES 10 and INBUFFER 512 sit at or below their floors
  // and change nothing. "From " is trimmed to "From", a 40-character MAILFROM keeps 35, and twelve
  // KLUDGE lines keep ten.
  struct Case {
    std::vector<std::string> lines;
    // header lines | in buffer | mail pattern | mail from | kludges
    const char* expected;
  } cases[] = {
      {{}, "30|2048|From |UUCP|0"},
      {{"HEADERLINES 25", "INBUFFER 4096"}, "25|4096|From |UUCP|0"},
      {{"HEADERLINES 10", "INBUFFER 512"}, "30|2048|From |UUCP|0"},
      {{"MAILPATTERN From "}, "30|2048|From|UUCP|0"},
      {{"MAILFROM " + std::string(40, 'n')},
       "30|2048|From |nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn|0"},
      {std::vector<std::string>(12, "KLUDGE X"), "30|2048|From |UUCP|10"},
  };
  for (const Case& c : cases) {
    const TosserSettings s = Read(c.lines).settings;
    EXPECT_EQ(c.expected, std::to_string(s.header_lines) + "|" +
                              std::to_string(s.in_buffer) + "|" +
                              s.mail_pattern + "|" + s.mail_from + "|" +
                              std::to_string(s.kludges.size()));
  }
}

TEST(ConfigFileTest, AreaTable) {
  // The first newsgroup block is replaced by the second. Area names and directories are
  // lower-cased and sorted after the fixed entries, extra words are dropped, a tab is accepted and
  // missing separators are appended. MAILPATH and BADMSG keep the case they were typed in.
  const TosserConfig c =
      Read({"MAILPATH C:\\NET", "BADMSG /var/bad/", "BEGIN_NEWSGROUPS", "old x",
            "end", "BEGIN_NEWSGROUPS", "Comp.Lang.C  C:\\MSG\\CLANG  word",
            "alt.b\t/b", "alt.a /a/", "end"});
  std::string got;
  for (const TossAreaEntry& e : c.areas.entries) {
    got += e.name + "=" + e.directory + ";";
  }
  EXPECT_EQ(
      "NetMail Area=C:\\NET\\;Bad Messages Area!=/var/bad/;alt.a=/a/;"
      "alt.b=/b/;comp.lang.c=c:\\msg\\clang\\;",
      got);
  // Without a newsgroup block the table holds the two fixed areas.
  EXPECT_EQ(2u, Read({"MAILPATH net"}).areas.entries.size());
}

TEST(ConfigFileTest, ConfigurationNameFromTheCommandLine) {
  EXPECT_EQ("Quellin.Cfg", ConfigNameFromCommandLine(""));
  // Names are upper-cased with blanks trimmed, while a Linux path keeps its case.
  EXPECT_EQ("MY.CFG", ConfigNameFromCommandLine(" my.cfg "));
  EXPECT_EQ("C:\\GATE\\Q.CFG", ConfigNameFromCommandLine("c:\\gate\\q.cfg"));
  EXPECT_EQ("/etc/gate/Quellin.cfg",
            ConfigNameFromCommandLine("/etc/gate/Quellin.cfg"));
}

}  // namespace
}  // namespace quellin
