#include "batchheader/header_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace hedrel {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kWithHeader = "#! cunbatch\ncompressed bytes";
const std::string kWithout = "#! rnews 5\nabcd\n";

// Runs `fn` with the console going to a file and returns what it wrote.
template <typename Fn>
std::string CaptureConsole(Fn fn) {
  TempDir dir;
  const std::string path = dir / "console";
  host::ConsoleFlush();
  fflush(stdout);
  int saved = dup(1);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  close(fd);
  fn();
  host::ConsoleFlush();
  dup2(saved, 1);
  close(saved);
  return ReadFile(path);
}

TEST(HeaderToolTest, DeriveMaskParts) {
  struct Case {
    const char* mask;
    const char* dir;
    const char* drive;
  };
  const Case cases[] = {
      {"C:\\NEWS\\*.DZ", "C:\\NEWS\\", "C:"},
      {"C:*.DZ", "C:", "C:"},
      {"c:\\news\\*.dz", "c:\\news\\", "c:"},
      {"a:X.DZ", "a:", "a:"},
      {"Z:\\*.*", "Z:\\", "Z:"},
      {"*.DZ", "", ""},
      {"NEWS\\IN\\*.DZ", "NEWS\\IN\\", ""},
      {"/var/spool/news/*.dz", "/var/spool/news/", ""},
      {"news/in\\*.dz", "news/in\\", ""},
      {"1:X", "1:", "1:"},
  };
  for (const Case& c : cases) {
    std::string dir, drive;
    DeriveMaskParts(c.mask, &dir, &drive);
    EXPECT_EQ(c.dir, dir) << c.mask;
    EXPECT_EQ(c.drive, drive) << c.mask;
  }
}

TEST(HeaderToolTest, ReadSwitches) {
  struct Case {
    const char* line;
    bool ok;
    const char* mask;
    bool add;
    const char* command;
  };
  const Case cases[] = {
      {"", false, "", false, ""},
      {"-f -a", false, "", false, ""},
      {"-a -cC:\\C.EXE", false, "", false, ""},
      {"-fC:\\NEWS\\*.DZ", true, "C:\\NEWS\\*.DZ", false, ""},
      {"-fC:\\NEWS\\*.DZ -a", true, "C:\\NEWS\\*.DZ", true, ""},
      {"/F*.DZ /Ayes", true, "*.DZ", true, ""},
      {"-f*.DZ -cC:\\UTIL\\COMPRESS.EXE_-dfv", true, "*.DZ", false,
       "C:\\UTIL\\COMPRESS.EXE -dfv"},
      // The -a inside the -c value is part of that value.
      {"-f*.DZ -c/usr/bin/arc_-a", true, "*.DZ", false, "/usr/bin/arc -a"},
      {"-C/bin/x__y -F*.dz", true, "*.dz", false, "/bin/x  y"},
  };
  for (const Case& c : cases) {
    HeaderToolSettings s;
    EXPECT_EQ(c.ok, ReadSwitches(c.line, &s)) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(c.mask, s.file_mask) << c.line;
    EXPECT_EQ(c.add, s.add_mode) << c.line;
    EXPECT_EQ(c.command, s.compress_command) << c.line;
  }
}

TEST(HeaderToolTest, TempFileNeverABatch) {
  HeaderToolSettings s;
  ASSERT_TRUE(ReadSwitches("-fC:\\NEWS\\*.*", &s));
  EXPECT_EQ("C:\\NEWS\\Hedrel.~~~", TempPath(s));
  ASSERT_TRUE(ReadSwitches("-fC:*.*", &s));
  EXPECT_EQ("C:Hedrel.~~~", TempPath(s));
  EXPECT_TRUE(IsTempName("Hedrel.~~~"));
  EXPECT_TRUE(IsTempName("HEDREL.~~~"));
  EXPECT_FALSE(IsTempName("Hedrel.DZ"));
}

// Free space reported by the fakes below.
uint64_t g_free = 0;
std::string g_asked;  // the directory the last query named
bool FakeFreeSpace(std::string_view dir, uint64_t* bytes) {
  g_asked = std::string(dir);
  *bytes = g_free;
  return true;
}
bool UnknownFreeSpace(std::string_view, uint64_t*) { return false; }

TEST(HeaderToolTest, FreeSpaceLimits) {
  struct Case {
    bool add;
    uint64_t free;
    bool skipped;
  };
  // A 100-byte file; adding needs 12 bytes more than removing.
  const Case cases[] = {
      {true, 111, true},
      {true, 112, false},
      {false, 99, true},
      {false, 100, false},
      {true, 0, true},
      // Far more than 2 GiB or 4 GiB free: never taken for too little.
      {true, 5ull << 30, false},
      {false, 3ull << 31, false},
      {false, ~0ull, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string body(100, 'x');
    if (!c.add) body.replace(0, 12, "#! cunbatch\n");
    WriteFile(dir / "A.DZ", body);
    HeaderToolSettings s;
    ASSERT_TRUE(
        ReadSwitches("-f" + dir.path + "/*.DZ" + (c.add ? " -a" : ""), &s));
    g_free = c.free;
    int exit_code = 0;
    std::string out = CaptureConsole(
        [&] { TreatFile(s, "A.DZ", FakeFreeSpace, &exit_code); });
    // The room that counts is that of the mask's directory.
    EXPECT_EQ(dir.path + "/", g_asked);
    if (c.skipped) {
      EXPECT_EQ("Not enough disk space to copy file " + dir.path +
                    "/A.DZ\r\nClear some disk space and try again!\r\n",
                out)
          << c.add << " " << c.free;
      EXPECT_EQ(4, exit_code);
      EXPECT_EQ(body, ReadFile(dir / "A.DZ"));
    } else {
      EXPECT_EQ(0, exit_code) << c.add << " " << c.free;
      EXPECT_NE(body, ReadFile(dir / "A.DZ"));
    }
  }
}

TEST(HeaderToolTest, UnknownFreeSpaceDoesNotSkip) {
  TempDir dir;
  WriteFile(dir / "A.DZ", kWithHeader);
  HeaderToolSettings s;
  ASSERT_TRUE(ReadSwitches("-f" + dir.path + "/*.DZ", &s));
  int exit_code = 0;
  CaptureConsole([&] { TreatFile(s, "A.DZ", UnknownFreeSpace, &exit_code); });
  EXPECT_EQ(0, exit_code);
  EXPECT_EQ("compressed bytes", ReadFile(dir / "A.DZ"));
}

// Fault injection: fails `g_fault_op` on paths ending with `g_fault_suffix`.
host::Op g_fault_op;
std::string g_fault_suffix;
int g_fault_err = 0;
int Fault(host::Op op, std::string_view path) {
  if (op == g_fault_op && path.ends_with(g_fault_suffix)) return g_fault_err;
  return 0;
}

// Each step of a run is one file: "space" lacks room, "compressor" fails
// to start the compression program, "error" fails to open.  Codes 2 and 3
// replace what was there, so a later one drops the bit 4 of an earlier
// file; batch jobs written for the DOS tool test the codes this way.
TEST(HeaderToolTest, ExitCodesReplaceOrAddTheSpaceBitAsDosDid) {
  struct Case {
    std::vector<std::string> steps;
    int exit_code;
  };
  const Case cases[] = {
      {{"space", "space", "compressor"}, 3},
      {{"compressor", "space"}, 7},
      {{"space", "error"}, 2},
      {{"error", "space"}, 6},
      {{"space"}, 4},
      {{"compressor"}, 3},
      {{"error"}, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    int exit_code = 0;
    std::string trace;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const std::string name = "F" + std::to_string(i) + ".DZ";
      WriteFile(dir / name, kWithHeader);
      HeaderToolSettings s;
      std::string line = "-f" + dir.path + "/*.DZ";
      if (c.steps[i] == "compressor") line += " -c" + dir.path + "/missing";
      ASSERT_TRUE(ReadSwitches(line, &s));
      g_free = c.steps[i] == "space" ? 5 : 1ull << 40;
      g_fault_op = host::Op::kOpen;
      g_fault_suffix = c.steps[i] == "error" ? name : "\x01";
      g_fault_err = host::kErrPermissionDenied;
      host::SetFaultHook(Fault);
      trace += CaptureConsole(
          [&] { TreatFile(s, name, FakeFreeSpace, &exit_code); });
      host::SetFaultHook(nullptr);
      trace += c.steps[i] + " ";
    }
    EXPECT_EQ(c.exit_code, exit_code) << trace;
  }
}

TEST(HeaderToolTest, FailuresWhileCopying) {
  struct Case {
    host::Op op;
    const char* suffix;  // path the fault hits
    int err;
    const char* console_tail;
    FileOutcome outcome;
    int exit_code;
  };
  const Case cases[] = {
      {host::Op::kOpen, "A.DZ", 53,
       "Unexpected error 35H while processing DIR/A.DZ - skipping!\r\n",
       FileOutcome::kNext, 2},
      {host::Op::kRead, "A.DZ", 57,
       "Unexpected error 39H while processing DIR/A.DZ - skipping!\r\n",
       FileOutcome::kNext, 2},
      {host::Op::kOpen, "Hedrel.~~~", 70,
       "Unexpected error 46H while processing DIR/A.DZ - skipping!\r\n",
       FileOutcome::kNext, 2},
      {host::Op::kWrite, "Hedrel.~~~", 61,
       "Removing header from file DIR/A.DZ\r\n"
       "Unexpected error 3DH while processing DIR/A.DZ - skipping!\r\n",
       FileOutcome::kNext, 2},
      // The copy cannot take the batch's place: the batch stays as it was,
      // and the run stops with exit code 2, not as if all went well.
      {host::Op::kRename, "Hedrel.~~~", 75,
       "Removing header from file DIR/A.DZ\r\n"
       "Unable to rename temporary file back to original filename - "
       "aborting!\r\n",
       FileOutcome::kAbort, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "A.DZ", kWithHeader);
    HeaderToolSettings s;
    ASSERT_TRUE(ReadSwitches("-f" + dir.path + "/*.DZ", &s));
    g_fault_op = c.op;
    g_fault_suffix = c.suffix;
    g_fault_err = c.err;
    int exit_code = 0;
    FileOutcome outcome = FileOutcome::kNext;
    host::SetFaultHook(Fault);
    std::string out = CaptureConsole(
        [&] { outcome = TreatFile(s, "A.DZ", UnknownFreeSpace, &exit_code); });
    host::SetFaultHook(nullptr);
    std::string want = c.console_tail;
    for (size_t p; (p = want.find("DIR")) != std::string::npos;) {
      want.replace(p, 3, dir.path);
    }
    EXPECT_EQ(want, out) << c.suffix << " " << c.err;
    EXPECT_EQ(c.outcome, outcome) << c.suffix << " " << c.err;
    EXPECT_EQ(c.exit_code, exit_code) << c.suffix << " " << c.err;
    // Whatever failed, the batch is still there as it was.
    EXPECT_EQ(kWithHeader, ReadFile(dir / "A.DZ")) << c.suffix;
  }
}

}  // namespace
}  // namespace hedrel
