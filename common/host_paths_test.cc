/*
 * Tests for the user-path helpers: separator and directory-part text handling, telling DOS paths
 * from Linux ones, drive mapping with case-blind lookup inside a temporary directory, and the
 * once-per-drive unmapped-drive hint. The tests set and unset DOSDRIVE_ variables in the process
 * environment, so they read the same environment HostPath and UnmappedDriveHint consult.
 */
#include "common/host_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::DriveC;
using testing_support::MakeDirs;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(HostPathTest, SeparatorsAndJoins) {
  // LastSeparator is 1-based: in "C:\OUT\X" the last "\" sits at index 6, giving 7; in "C:X" the
  // drive colon is no separator, giving 0.
  EXPECT_EQ(7, LastSeparator("C:\\OUT\\X"));
  EXPECT_EQ(5, LastSeparator("/tmp/x"));
  EXPECT_EQ(0, LastSeparator("C:X"));
  EXPECT_EQ('/', SeparatorFor("/var/spool"));
  EXPECT_EQ('\\', SeparatorFor("C:\\OUT"));
  EXPECT_EQ('\\', SeparatorFor("OUT"));
  // A path holding both kinds of separator gets "\".
  EXPECT_EQ('\\', SeparatorFor("C:\\a/b"));
}

TEST(HostPathTest, DirectoryPartsAndTrailingSeparators) {
  EXPECT_EQ("C:\\IN\\", DirectoryPart("C:\\IN\\*.UUT"));
  EXPECT_EQ("/var/in/", DirectoryPart("/var/in/*.uut"));
  // DirectoryPart does not count a bare drive prefix as a directory, unlike internal::UserDirPart.
  EXPECT_EQ("", DirectoryPart("C:*.UUT"));
  EXPECT_EQ("C:\\OUT\\", WithTrailingSeparator("C:\\OUT"));
  EXPECT_EQ("/out/", WithTrailingSeparator("/out"));
  EXPECT_EQ("/out/", WithTrailingSeparator("/out/"));
  EXPECT_EQ("\\", WithTrailingSeparator(""));
  EXPECT_EQ("C:\\OUT", WithoutTrailingSeparator("C:\\OUT\\"));
  EXPECT_EQ("/out", WithoutTrailingSeparator("/out"));
  // A lone "/" loses its only character.
  EXPECT_EQ("", WithoutTrailingSeparator("/"));
}

TEST(HostPathTest, DosAndLinuxPaths) {
  // "c:msg/" counts as DOS because of its drive; "a1" and "" because they hold no "/".
  for (const char* dos : {"C:\\MSG\\A1\\", "c:msg/", "msg\\a1\\", "a1", ""}) {
    EXPECT_TRUE(IsDosPath(dos)) << dos;
  }
  for (const char* linux_path : {"/srv/bbs/msg/", "msg/a1/"}) {
    EXPECT_FALSE(IsDosPath(linux_path)) << linux_path;
  }
}

TEST(HostPathTest, UnmappedDriveHint) {
  TempDir t;
  MakeDirs(t / "GATE");
  // Only E: is mapped; the variables unset below make the other drive letters in the cases stand
  // for "/".
  setenv("DOSDRIVE_E", t.path.c_str(), 1);
  for (const char* unset : {"DOSDRIVE_C", "DOSDRIVE_D", "DOSDRIVE_F",
                            "DOSDRIVE_G", "DOSDRIVE_H", "DOSDRIVE_J"}) {
    unsetenv(unset);
  }
  const std::string tmp = t.path;  // exists, so "C:" + tmp exists too
  struct {
    std::string text;
    char drive;  // the drive hinted at, 0 for none
  } cases[] = {
      {"Error while attempting to open log file c:\\gate\\gate.log", 'C'},
      {"(Err = 53 ) Unable to open configuration file D:\\GATE\\P.CFG - "
       "no action taken!",
       'D'},
      {"Error -254  in executing 'J:\\UTIL\\ARC.EXE a x'", 'J'},
      // A drive mapped: its paths are the sysop's own business.
      {"Can't open file E:\\NOWHERE\\1.MSG", 0},
      // The path exists on the unmapped drive, which stands for "/".
      {"Can't open input file C:" + tmp, 0},
      {"Too many newsgroups in config file C:" + tmp + "?", 0},
      {"Invalid filespec given in config file: F:" + tmp + "/*.*", 0},
      {"Invalid filespec given in config file: F:" + tmp + "/no/*.*", 'F'},
      // A letter and ":" inside a word name no drive.
      {"Bad line: xyz:\\nothing", 0},
      {"Unrecognized statement in x: G:\\NOTHING", 'G'},
      {"Nothing here", 0},
  };
  for (const auto& c : cases) {
    // The hinted drives are remembered for the whole run, so each case starts with none hinted to
    // be judged on its own.
    internal::ForgetDriveHints();
    const std::string want =
        c.drive == 0
            ? ""
            : std::string("(drive ") + c.drive +
                  ": is not mapped: set DOSDRIVE_" + c.drive +
                  " to the directory that stands for " + c.drive + ":)";
    EXPECT_EQ(want, UnmappedDriveHint(c.text)) << c.text;
  }
  // Once per drive and run.
  internal::ForgetDriveHints();
  EXPECT_NE("", UnmappedDriveHint("file H:\\A"));
  // A lower-case letter counts as the same drive, whose hint was already given.
  EXPECT_EQ("", UnmappedDriveHint("file h:\\B"));
  EXPECT_NE("", UnmappedDriveHint("file D:\\A"));
  unsetenv("DOSDRIVE_E");
}

TEST(HostPathTest, DrivesAndCase) {
  TempDir t;
  MakeDirs(t / "Fido/Out");
  WriteFile(t / "Fido/Out/00FA0005.uut", "x");
  // From here on, paths on drive C: lead into the temporary directory, as the expected results
  // below show.
  DriveC c(t.path);
  struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"C:\\FIDO\\OUT\\00FA0005.UUT", t / "Fido/Out/00FA0005.uut"},
      {"c:/fido/out/00fa0005.uut", t / "Fido/Out/00FA0005.uut"},
      {"C:FIDO\\OUT", t / "Fido/Out"},
      {"C:\\FIDO\\\\OUT\\", t / "Fido/Out"},
      {"C:\\FIDO\\NEW\\X.MSG", t / "Fido/NEW/X.MSG"},
      {"C:\\", t.path},
  };
  for (const auto& c : cases) {
    // "NEW" does not exist, so it and the components after it stay as written, while "FIDO" still
    // resolves to "Fido"; doubled and trailing separators are dropped.
    EXPECT_EQ(c.out, HostPath(c.in)) << c.in;
  }
  // This relies on DOSDRIVE_Q being unset, so Q: stands for "/".
  EXPECT_EQ("/etc/passwd", HostPath("Q:\\ETC\\PASSWD").substr(0, 11));
}

TEST(HostPathTest, ExactMatchWinsAndVariantsAreDeterministic) {
  TempDir t;
  WriteFile(t / "a.msg", "lower");
  WriteFile(t / "A.msg", "mixed");
  WriteFile(t / "A.MSG", "upper");
  EXPECT_EQ(t / "a.msg", HostPath(t / "a.msg"));
  EXPECT_EQ(t / "A.MSG", HostPath(t / "A.MSG"));
  // No exact match: the variant first in byte order.
  EXPECT_EQ(t / "A.MSG", HostPath(t / "a.Msg"));
}

}  // namespace
}  // namespace host
