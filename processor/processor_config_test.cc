/*
 * Tests ReadProcessorConfig end to end: each case writes its lines to a temporary Pallamar.Cfg,
 * opens it, reads it and inspects the resulting settings or failure. KeywordValues folds the
 * numeric, text and flag settings into one pipe-separated string per case, so defaults and
 * overrides are compared together. TextValues checks trimming, case handling and address parsing.
 * ReadErrorIsFatal injects a device error through the host fault hook and checks the exit code and
 * message.
 */
#include "processor/processor_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace pallamar {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Reads `lines` (CR LF ended) as the configuration file; the failure, if
// any, goes to *failure.
bool ReadLines(const std::vector<std::string>& lines, ProcessorConfig* config,
               gw::Failure* failure) {
  TempDir dir;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  WriteFile(dir / "Pallamar.Cfg", text);
  gw::ConfigReader reader;
  int err = 0;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
  EXPECT_TRUE(gw::OpenConfig(dir / "Pallamar.Cfg", &reader, &err));
  gw::GatewayLog log;
  const bool ok = ReadProcessorConfig(&reader, &log, config, failure);
  gw::CloseConfig(&reader);
  return ok;
}

// The QUIET\tx case leaves verbose set, showing that a tab after the keyword does not separate it
// from a value.
TEST(ProcessorConfigTest, KeywordValues) {
  struct Case {
    std::vector<std::string> lines;
    // The settings as text: extension, outbound, header lines, in buffer,
    // out buffer, max files, flags (ignore-first, kill-CR, no-zones, verbose).
    const char* expected;
  } cases[] = {
      {{}, ".UUT||40|2048|512|100|0001"},
      {{"PKTEXT pkt"}, ".pkt||40|2048|512|100|0001"},
      {{"PKTEXT .abcdef"}, ".abc||40|2048|512|100|0001"},
      {{"PKTEXT   UUTX  "}, ".UUT||40|2048|512|100|0001"},
      {{"PKTEXT"}, "||40|2048|512|100|0001"},
      {{"PKTEXT "}, ".||40|2048|512|100|0001"},
      {{"OUTBOUND C:\\OUT\\\\"}, ".UUT|C:\\OUT\\|40|2048|512|100|0001"},
      {{"OUTBOUND  /var/out/ "}, ".UUT|/var/out|40|2048|512|100|0001"},
      {{"HEADERLINES 20", "INBUFFER 512", "OUTBUFFER 512", "MAXFILES 0"},
       ".UUT||40|2048|512|100|0001"},
      {{"HEADERLINES 21", "INBUFFER 513x", "outbuffer  600", "MAXFILES 1"},
       ".UUT||21|513|600|1|0001"},
      {{"MAXFILES -3", "INBUFFER abc"}, ".UUT||40|2048|512|100|0001"},
      {{"IGNOREFIRST", "KILLCR and text", "NOZONES", "quiet"},
       ".UUT||40|2048|512|100|1110"},
      {{"IGNOREFIRST", "ignorefirst"}, ".UUT||40|2048|512|100|0001"},
      {{"QUIET\tx"}, ".UUT||40|2048|512|100|0001"},
  };
  // Each case gets a fresh config so settings from one case cannot leak into the next.
  for (const Case& c : cases) {
    ProcessorConfig config;
    gw::Failure failure;
    ASSERT_TRUE(ReadLines(c.lines, &config, &failure));
    const ProcessorSettings& s = config.settings;
    const std::string got =
        s.extension + "|" + s.outbound + "|" + std::to_string(s.header_lines) +
        "|" + std::to_string(s.in_buffer) + "|" + std::to_string(s.out_buffer) +
        "|" + std::to_string(s.max_files) + "|" +
        std::to_string(s.ignore_first) + std::to_string(s.kill_cr) +
        std::to_string(s.no_zones) + std::to_string(s.verbose);
    // The first line of the case is printed on a mismatch to identify it.
    EXPECT_EQ(c.expected, got) << (c.lines.empty() ? "" : c.lines[0]);
  }
}

TEST(ProcessorConfigTest, TextValues) {
  ProcessorConfig config;
  gw::Failure failure;
  ASSERT_TRUE(ReadLines({"ALIAS  My.Site\t ", "INFILES  C:\\In\\*.NWS ",
                         "ADDRESS 2:250/17.3@FidoNet"},
                        &config, &failure));
  const ProcessorSettings& s = config.settings;
  // Only spaces are trimmed, so the tab before the trailing space survives in the lower-cased
  // alias.
  EXPECT_EQ("my.site\t", s.alias);
  EXPECT_EQ("C:\\In\\*.NWS", s.in_files);
  EXPECT_EQ(2, s.own_address.zone);
  EXPECT_EQ(250, s.own_address.net);
  EXPECT_EQ(17, s.own_address.node);
  EXPECT_EQ(3, s.own_address.point);
  EXPECT_EQ("fidonet", s.own_address.domain);
}

int g_reads = 0;
// Fails only the second read of the config file with a device error; every other operation and
// path passes with 0.
int FailSecondRead(host::Op op, std::string_view path) {
  if (op != host::Op::kRead || path.find("Pallamar.Cfg") == path.npos) return 0;
  return ++g_reads == 2 ? host::kErrDeviceIo : 0;
}

TEST(ProcessorConfigTest, ReadErrorIsFatal) {
  // Long enough for a second read of the file.
  std::vector<std::string> lines;
  for (int i = 0; i < 400; ++i)
    lines.push_back("; comment " + std::to_string(i));
  ProcessorConfig config;
  gw::Failure failure;
  g_reads = 0;
  // The hook is process-wide, so it is cleared right after the read to keep later tests
  // unaffected.
  host::SetFaultHook(FailSecondRead);
  const bool ok = ReadLines(lines, &config, &failure);
  host::SetFaultHook(nullptr);
  EXPECT_FALSE(ok);
  // 4 is kExitConfig, the code ReadFailed uses.
  EXPECT_EQ(4, failure.exit_code);
  EXPECT_EQ("(Err = 57) Error reading config file Pallamar.Cfg",
            failure.message);
}

}  // namespace
}  // namespace pallamar
