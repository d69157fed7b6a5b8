// The area walk run in-process, where the host's fault seam can make a
// message unreadable or the disk full (the tests run as root).
#include "exporter/area_walk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/config_reader.h"
#include "common/stored_message.h"
#include "common/test_support.h"
#include "common/text.h"
#include "exporter/exporter_config_reader.h"

namespace ferrit {
namespace {

using testing_support::DosLines;
using testing_support::Exists;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string MessageBytes(const std::string& text) {
  gw::StoredMessageHeader h;
  gw::SetField(&h.from_name, "John Smith");
  gw::SetField(&h.subject, "Hello");
  gw::SetField(&h.date_time, "05 Mar 93  14:22:05");
  std::string bytes;
  h.EncodeTo(&bytes);
  return bytes + text;
}

struct Board {
  TempDir dir;
  Board() {
    MakeDirs(dir / "a");
    WriteFile(dir / "Ferrit.Cfg",
              DosLines({"ALIAS bbs", "OUTFILE " + (dir / "out.bat"),
                        "BEGIN_NEWSGROUPS", "comp.a " + (dir / "a"), "END"}));
    for (int n = 2; n <= 4; ++n) {
      WriteFile(dir / ("a/" + std::to_string(n) + ".msg"),
                MessageBytes("Text " + std::to_string(n) + "\r"));
    }
  }
  // One run of the walk; false with *failure when it ends fatally.
  bool Run(gw::Failure* failure, std::string* log_text = nullptr) {
    gw::GatewayLog log;
    log.program_tag = "FERRIT";
    log.log_name = dir / "log";
    auto config = std::make_unique<ExporterConfig>();
    gw::ConfigReader cfg;
    int err = 0;
    EXPECT_TRUE(gw::OpenConfig(dir / "Ferrit.Cfg", &cfg, &err));
    EXPECT_TRUE(ReadExporterConfig(&cfg, {}, &log, config.get(), failure));
    gw::CloseConfig(&cfg);
    std::string message;
    EXPECT_TRUE(CompleteSettings(&config->settings, &message));
    SortTables(config.get());
    auto run = std::make_unique<ExportRun>();
    run->config = config.get();
    run->log = &log;
    const bool ok = RunAreas(run.get(), failure);
    host::CloseAll();
    if (log_text != nullptr) *log_text = ReadFile(dir / "log");
    return ok;
  }
  int Mark() {
    const std::string m = ReadFile(dir / "a/1.msg");
    return uint8_t(m[184]) | (uint8_t(m[185]) << 8);
  }
  size_t Articles() {
    const std::string batch = ReadFile(dir / "out.bat");
    size_t n = 0;
    for (size_t at = batch.find("#! rnews "); at != std::string::npos;
         at = batch.find("#! rnews ", at + 1)) {
      ++n;
    }
    return n;
  }
  bool Sent(int n) {
    return (ReadFile(dir / ("a/" + std::to_string(n) + ".msg"))[186] &
            gw::kAttrSent) != 0;
  }
};

std::string g_fault_path;
host::Op g_fault_op;
int g_fault_error;
// Area directories are read in lower case; the host finds them anyway.
int Fault(host::Op op, std::string_view path) {
  return op == g_fault_op && gw::LowerCase(path) == gw::LowerCase(g_fault_path)
             ? g_fault_error
             : 0;
}

struct FaultScope {
  FaultScope(host::Op op, std::string path, int error) {
    g_fault_op = op;
    g_fault_path = std::move(path);
    g_fault_error = error;
    host::SetFaultHook(Fault);
  }
  ~FaultScope() { host::SetFaultHook(nullptr); }
};

TEST(AreaWalkTest, UnreadableMessageIsReportedAndTriedAgain) {
  Board b;
  gw::Failure failure;
  std::string log;
  {
    FaultScope fault(host::Op::kOpen, b.dir / "a/3.msg",
                     host::kErrPermissionDenied);
    ASSERT_TRUE(b.Run(&failure, &log));
  }
  EXPECT_NE(log.find("(Err = 70) Can't open file " +
                     gw::LowerCase(b.dir / "a/3.msg")),
            std::string::npos)
      << log;
  EXPECT_EQ(b.Mark(), 2);
  EXPECT_TRUE(b.Sent(2));
  EXPECT_FALSE(b.Sent(3));
  EXPECT_TRUE(b.Sent(4));
  EXPECT_EQ(b.Articles(), 2u);
  // Readable again: exported once, and the mark moves past it.
  ASSERT_TRUE(b.Run(&failure));
  EXPECT_TRUE(b.Sent(3));
  EXPECT_EQ(b.Articles(), 3u);
  EXPECT_EQ(b.Mark(), 4);
}

TEST(AreaWalkTest, DiskFullDuringTheRewriteIsFinishedByTheNextRun) {
  Board b;
  gw::Failure failure;
  {
    FaultScope fault(host::Op::kWrite, b.dir / "a/3.msg", host::kErrDiskFull);
    EXPECT_FALSE(b.Run(&failure));
  }
  EXPECT_EQ(failure.exit_code, kExitOutput);
  EXPECT_EQ(failure.message, "(Err = 61) Error writing output file " +
                                 gw::LowerCase(b.dir / "a/3.msg"));
  EXPECT_TRUE(Exists(b.dir / "FERRIT.JNL"));
  EXPECT_EQ(b.Articles(), 3u);
  std::string log;
  ASSERT_TRUE(b.Run(&failure, &log));
  EXPECT_NE(log.find("Finished the export of 3 messages left by an "
                     "interrupted run"),
            std::string::npos)
      << log;
  EXPECT_FALSE(Exists(b.dir / "FERRIT.JNL"));
  for (int n = 2; n <= 4; ++n) EXPECT_TRUE(b.Sent(n)) << n;
  EXPECT_EQ(b.Articles(), 3u);
  EXPECT_EQ(b.Mark(), 4);
}

}  // namespace
}  // namespace ferrit
