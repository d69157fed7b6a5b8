// --help and --version of the five built programs: answered before anything
// is read, with status 0, touching nothing.
#include "common/program_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_support.h"

namespace testing_support {
namespace {

TEST(ProgramHelpTest, EveryProgramAnswersHelpAndVersion) {
  const struct {
    const char* program;
    const char* version;
    const char* usage;  // the first line of --help
  } programs[] = {
      {"pallamar", "pallamar 0.86", "Usage: pallamar [CONFIGFILE] [-I]"},
      {"quellin", "quellin 0.83", "Usage: quellin [CONFIGFILE]"},
      {"ferrit", "ferrit 0.81", "Usage: ferrit [CONFIGFILE] [-FLISTFILE]"},
      {"satchet", "satchet 0.8 BETA",
       "Usage: satchet -OOUTBOUND -PCOMPRESSOR[_switches] -ANET/NODE"},
      {"hedrel", "hedrel 0.6 BETA",
       "Usage: Hedrel -f[drive:][path]FILEMASK [-a] [-cCOMPRESS[_switches]]"},
  };
  // The words are found among other arguments too; the first one counts.
  const std::vector<std::vector<std::string>> helps = {
      {"--help"}, {"x.cfg", "--help"}, {"--help", "--version"}};
  const std::vector<std::vector<std::string>> versions = {
      {"--version"}, {"-OX", "--version", "--help"}};
  for (const auto& p : programs) {
    TempDir dir;
    for (const auto& args : versions) {
      const RunResult r = RunBuilt(p.program, args, dir.path);
      EXPECT_EQ(0, r.status) << p.program;
      EXPECT_EQ(std::string(p.version) + "\r\n", r.out) << p.program;
    }
    for (const auto& args : helps) {
      const RunResult r = RunBuilt(p.program, args, dir.path);
      EXPECT_EQ(0, r.status) << p.program;
      EXPECT_TRUE(r.out.starts_with(std::string(p.usage) + "\r\n")) << r.out;
      EXPECT_TRUE(r.out.ends_with("\r\nSee the manual page: man " +
                                  std::string(p.program) + "\r\n"))
          << r.out;
    }
    EXPECT_TRUE(ListDir(dir.path).empty()) << p.program;
  }
}

}  // namespace
}  // namespace testing_support
