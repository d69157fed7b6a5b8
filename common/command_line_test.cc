#include "common/command_line.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(CommandLineTest, SwitchWords) {
  struct {
    const char* word;
    bool is_switch;
  } cases[] = {
      {"/I", true},
      {"-I", true},
      {"-i", true},
      {"/", true},
      {"-", true},
      {"/I /etc/x", true},
      {"/etc/fido/pallamar.cfg", false},
      {"/index/x", false},
      {"//", false},
      {"-/etc/x", true},
      {"PALLAMAR.CFG", false},
      {"C:/X", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.is_switch, IsSwitchWord(c.word)) << c.word;
  }
}

TEST(CommandLineTest, WordsAndWholeLineName) {
  struct {
    const char* tail;
    const char* file_name;  // SplitCommandLine
    const char* switches;   // the switch words joined by "|"
    const char* i_switch;   // SwitchWord(.., 'I'), "" for none
    const char* whole;      // CommandLineName
  } cases[] = {
      {"", "", "", "", ""},
      {"  my.cfg  ", "MY.CFG", "", "", "MY.CFG"},
      {"first.cfg second.cfg", "FIRST.CFG", "", "", "FIRST.CFG SECOND.CFG"},
      {"-i x.cfg /Ia", "X.CFG", "-I|/IA", "-I", "-I X.CFG /IA"},
      {"/q -", "", "/Q|-", "", "/Q -"},
      {"/etc/gate/p.cfg /I", "/etc/gate/p.cfg", "/I", "/I",
       "/etc/gate/p.cfg /I"},
      {"-fList /Etc/P.Cfg", "/Etc/P.Cfg", "-FLIST", "", "-FLIST /ETC/P.CFG"},
      {" c:\\gate\\q.cfg", "C:\\GATE\\Q.CFG", "", "", "C:\\GATE\\Q.CFG"},
      {"a\tb -x", "A\tB", "-X", "", "A\tB -X"},
  };
  for (const auto& c : cases) {
    const CommandWords words = SplitCommandLine(c.tail);
    std::string joined;
    for (const std::string& w : words.switches) {
      joined += (joined.empty() ? "" : "|") + w;
    }
    const std::string* i = SwitchWord(words, 'I');
    EXPECT_EQ(c.file_name, words.file_name) << c.tail;
    EXPECT_EQ(c.switches, joined) << c.tail;
    EXPECT_EQ(c.i_switch, i == nullptr ? std::string() : *i) << c.tail;
    EXPECT_EQ(c.whole, CommandLineName(c.tail)) << c.tail;
  }
}

TEST(FindSwitchTest, PackerLookup) {
  struct Case {
    const char* line;
    char letter;
    const char* def;
    const char* suffix;
    const char* want;
  };
  const Case cases[] = {
      // Either case of the letter, either lead character.
      {"-OC:\\OUT", 'O', "", "\\", "C:\\OUT\\"},
      {"-oC:\\OUT", 'O', "", "\\", "C:\\OUT\\"},
      {"/OC:\\OUT", 'O', "", "\\", "C:\\OUT\\"},
      {"/oC:\\OUT", 'o', "", "\\", "C:\\OUT\\"},
      // The suffix is not doubled.
      {"-OC:\\OUT\\", 'O', "", "\\", "C:\\OUT\\"},
      // Empty value: the suffix alone, or nothing without a suffix.
      {"-O -A250/12", 'O', "", "\\", "\\"},
      {"-A250/12 -O", 'O', "", "\\", "\\"},
      {"-P -A250/12", 'P', "", "", ""},
      // Absent: the default, untouched by the suffix.
      {"-A250/12", 'O', "", "\\", ""},
      {"-A250/12", 'L', "NUL", "", "NUL"},
      {"", 'F', "*.UUT", "", "*.UUT"},
      // Case of the value is kept; value ends at a space or a tab.
      {"-lC:\\Logs\\News.Log -A1/2", 'L', "NUL", "", "C:\\Logs\\News.Log"},
      {"-PC:\\ARC.EXE_a\t-A1/2", 'P', "", "", "C:\\ARC.EXE_a"},
      // A switch inside another value does not count.
      {"-PC:\\ARC.EXE_-a -A250/12", 'A', "", "", "250/12"},
      {"-PC:\\ARC.EXE_-a", 'A', "", "", ""},
      {"-PC:\\UTIL/ARC.EXE -OC:\\OUT", 'A', "x", "", "x"},
      {"-MC:\\NET/A -A2:250/12", 'A', "", "", "2:250/12"},
      // A counting "/" form is found even behind a skipped "-" occurrence.
      {"/OC:\\OUT -PC:\\ARC.EXE_-o", 'O', "", "\\", "C:\\OUT\\"},
      // "-" is preferred to "/" wherever they stand.
      {"/Ofirst -Osecond", 'O', "", "", "second"},
      // The first counting occurrence of a form wins.
      {"-Lone -Ltwo", 'L', "NUL", "", "one"},
      // Spaces inside the value of -S are not possible; a 36-byte value is.
      {"-SJanFebMarAprMayJunJulAugSepOctNovDec", 'S', "", "",
       "JanFebMarAprMayJunJulAugSepOctNovDec"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, FindSwitch(c.line, c.letter, c.def, c.suffix))
        << "line=[" << c.line << "] letter=" << c.letter;
  }
}

TEST(FindSwitchTest, HeaderToolLookup) {
  struct Case {
    const char* line;
    char letter;
    const char* want;
  };
  const Case cases[] = {
      {"-fC:\\NEWS\\*.DZ", 'f', "C:\\NEWS\\*.DZ"},
      {"-FC:\\NEWS\\*.DZ", 'f', "C:\\NEWS\\*.DZ"},
      {"/fC:\\NEWS\\*.DZ", 'f', "C:\\NEWS\\*.DZ"},
      {"/F*.dz", 'f', "*.dz"},
      // Upper-case "-" form first, then lower, then the "/" forms.
      {"-flower -Fupper", 'f', "upper"},
      {"/Fslash -fdash", 'f', "dash"},
      {"/fsmall /Fbig", 'f', "big"},
      // -a present with and without text; absent gives the default.
      {"-f*.DZ -a", 'a', ""},
      {"-f*.DZ -ayes", 'a', "yes"},
      {"-f*.DZ", 'a', "\x01"},
      // An -a inside the -c value does not count.
      {"-f*.DZ -cC:\\COMPRESS.EXE_-a", 'a', "\x01"},
      {"-cC:\\COMPRESS.EXE_-dfv -f*.DZ", 'c', "C:\\COMPRESS.EXE_-dfv"},
      {"-cC:\\COMPRESS.EXE_-dfv -f*.DZ", 'd', "\x01"},
      // A path with "/" in another value is no switch.
      {"-f/var/news/*.dz", 'n', "\x01"},
      {"-f/var/news/*.dz", 'f', "/var/news/*.dz"},
      {"-f", 'f', ""},
      {"-f\t-a", 'f', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, FindSwitchCaseKept(c.line, c.letter, "\x01"))
        << "line=[" << c.line << "] letter=" << c.letter;
  }
}

TEST(CommandLineTest, CompressorCommandSpacesForUnderscores) {
  EXPECT_EQ(CompressorCommand("C:\\UTIL\\ARC.EXE_a"), "C:\\UTIL\\ARC.EXE a");
  EXPECT_EQ(CompressorCommand("/usr/bin/zip_-j_-q"), "/usr/bin/zip -j -q");
}

}  // namespace
}  // namespace gw
