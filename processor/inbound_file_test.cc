/*
 * Drives ProcessInboundFile on real files in a temporary directory. The host fault hook makes one
 * operation on the outbound batch fail with a chosen error number. TestRun builds a one-downlink
 * configuration and wires it through PrepareRun. Each test then checks the reported failure, that
 * the inbound batch is left byte for byte, what reached the outbound batch, and the order of the
 * sync and delete operations.
 */
#include "processor/inbound_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"
#include "processor/group_table.h"

namespace pallamar {
namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

// The fault to inject, set by each case before the hook is installed and read by Fault.
host::Op g_fault_op;
std::string g_fault_path;
int g_fault_err = 0;

// Returns the case's error number for its one operation on its one path, and 0 for every other
// call.
int Fault(host::Op op, std::string_view path) {
  return op == g_fault_op && path == g_fault_path ? g_fault_err : 0;
}

// A run routing group g to one downlink whose batch is `out`.
struct TestRun {
  ProcessorConfig config;
  gw::GatewayLog log;
  gw::ArticleReader reader;
  OutboundSet outbound;
  InboundRun run;
  explicit TestRun(const std::string& out) {
    config.settings.alias = "me";
    // The downlink is pushed directly with out as its output path, so no address is turned into a
    // path here.
    config.nodes.nodes.push_back({"node", out, {}});
    AddGroup("g", 1, &config.groups);
    PrepareRun(&config, &log, &reader, &outbound, &run);
  }
  // Closes the files the run left open, as the outbound set keeps them open until the end.
  ~TestRun() { host::CloseAll(); }
};

// Failures of the outbound batch end the run and keep the inbound file.
TEST(InboundFileTest, OutputFailures) {
  const std::string article = "Path: a\nNewsgroups: g\n\nbody\n";
  const std::string in_batch =
      "#! rnews " + std::to_string(article.size()) + "\n" + article;
  // The expected output: Path gains the alias "me!", 3 bytes, so the 28-byte article is counted as
  // 31; substr(8) drops the 8-byte "Path: a" line it replaces.
  const std::string out_batch = "#! rnews " +
                                std::to_string(article.size() + 3) +
                                "\nPath: me!a\n" + article.substr(8);
  struct Case {
    host::Op op;
    int err;
    const char* message;
    bool written;
  } cases[] = {
      {host::Op::kOpen, 70, "(Err = 70) Can't open output file OUT", false},
      {host::Op::kWrite, 61, "(Err = 61) Error writing output file OUT", false},
      // Written but not known to be on the disk: the inbound file stays.
      {host::Op::kSync, 57, "(Err = 57) Error writing output file OUT", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string in = dir / "n";
    const std::string out = dir / "out.uut";
    WriteFile(in, in_batch);
    SetMTime(in, 1700000000);

    auto t = std::make_unique<TestRun>(out);
    g_fault_op = c.op;
    g_fault_path = out;
    g_fault_err = c.err;
    host::SetFaultHook(Fault);
    gw::Failure failure;
    const bool ok = ProcessInboundFile(&t->run, dir.path + "/", "n", &failure);
    host::SetFaultHook(nullptr);
    // Destroying the run closes the outbound file before it is read back.
    t.reset();

    std::string message = c.message;
    if (const size_t p = message.find("OUT"); p != std::string::npos) {
      message.replace(p, 3, out);
    }
    EXPECT_FALSE(ok) << c.err;
    EXPECT_EQ(6, failure.exit_code) << c.err;
    EXPECT_EQ(message, failure.message) << c.err;
    EXPECT_EQ(in_batch, ReadFile(in)) << c.err;
    // Only a failed sync leaves the complete expected batch in place.
    EXPECT_EQ(c.written, Exists(out) && ReadFile(out) == out_batch) << c.err;
  }
}

// The outbound batch is synced before the inbound file is deleted.

TEST(InboundFileTest, OutputsAreSyncedBeforeTheInboundFileIsDeleted) {
  TempDir dir;
  const std::string article = "Path: a\nNewsgroups: g\n\nbody\n";
  WriteFile(dir / "n",
            "#! rnews " + std::to_string(article.size()) + "\n" + article);
  SetMTime(dir / "n", 1700000000);
  auto t = std::make_unique<TestRun>(dir / "out.uut");
  gw::Failure failure;
  // The recorded host operations must be exactly the sync of the batch and then the delete of the
  // inbound file.
  testing_support::RecordHostOps record;
  EXPECT_TRUE(ProcessInboundFile(&t->run, dir.path + "/", "n", &failure));
  EXPECT_EQ((std::vector<std::string>{"sync " + (dir / "out.uut"),
                                      "delete " + (dir / "n")}),
            record.ops());
}

}  // namespace
}  // namespace pallamar
