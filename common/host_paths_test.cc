#include "common/host_paths.h"

#include <gtest/gtest.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::DriveC;
using testing_support::MakeDirs;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(HostPathTest, SeparatorsAndJoins) {
  EXPECT_EQ(7, LastSeparator("C:\\OUT\\X"));
  EXPECT_EQ(5, LastSeparator("/tmp/x"));
  EXPECT_EQ(0, LastSeparator("C:X"));
  EXPECT_EQ('/', SeparatorFor("/var/spool"));
  EXPECT_EQ('\\', SeparatorFor("C:\\OUT"));
  EXPECT_EQ('\\', SeparatorFor("OUT"));
  EXPECT_EQ('\\', SeparatorFor("C:\\a/b"));
}

TEST(HostPathTest, DirectoryPartsAndTrailingSeparators) {
  EXPECT_EQ("C:\\IN\\", DirectoryPart("C:\\IN\\*.UUT"));
  EXPECT_EQ("/var/in/", DirectoryPart("/var/in/*.uut"));
  EXPECT_EQ("", DirectoryPart("C:*.UUT"));
  EXPECT_EQ("C:\\OUT\\", WithTrailingSeparator("C:\\OUT"));
  EXPECT_EQ("/out/", WithTrailingSeparator("/out"));
  EXPECT_EQ("/out/", WithTrailingSeparator("/out/"));
  EXPECT_EQ("\\", WithTrailingSeparator(""));
  EXPECT_EQ("C:\\OUT", WithoutTrailingSeparator("C:\\OUT\\"));
  EXPECT_EQ("/out", WithoutTrailingSeparator("/out"));
  EXPECT_EQ("", WithoutTrailingSeparator("/"));
}

TEST(HostPathTest, DrivesAndCase) {
  TempDir t;
  MakeDirs(t / "Fido/Out");
  WriteFile(t / "Fido/Out/00FA0005.uut", "x");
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
    EXPECT_EQ(c.out, HostPath(c.in)) << c.in;
  }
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
