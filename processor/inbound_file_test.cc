#include "processor/inbound_file.h"

#include <gtest/gtest.h>

#include <fstream>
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

host::Op g_fault_op;
std::string g_fault_path;
int g_fault_err = 0;

int Fault(host::Op op, std::string_view path) {
  return op == g_fault_op && path == g_fault_path ? g_fault_err : 0;
}

TEST(InboundFileTest, HostFailures) {
  const std::string article = "Path: a\nNewsgroups: g\n\nbody\n";
  const std::string in_batch =
      "#! rnews " + std::to_string(article.size()) + "\n" + article;
  const std::string out_batch = "#! rnews " +
                                std::to_string(article.size() + 3) +
                                "\nPath: me!a\n" + article.substr(8);
  struct Case {
    host::Op op;
    const char* target;  // "in" or "out"
    int err;
    bool ok;
    int exit_code;  // the run's exit code afterwards, or the failure's
    const char* message;
    bool written;
  } cases[] = {
      {host::Op::kDelete, "in", 70, true, 5, "", true},
      {host::Op::kOpen, "in", 53, false, 5,
       "(Err = 53) Can't open input file n", false},
      {host::Op::kRead, "in", 57, false, 5,
       "(Err = 57) Error reading input file n", false},
      {host::Op::kOpen, "out", 70, false, 6,
       "(Err = 70) Can't open output file OUT", false},
      {host::Op::kWrite, "out", 61, false, 6,
       "(Err = 61) Error writing output file OUT", false},
      // Written but not known to be on the disk: the inbound file stays.
      {host::Op::kSync, "out", 57, false, 6,
       "(Err = 57) Error writing output file OUT", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string in = dir / "n";
    const std::string out = dir / "out.uut";
    WriteFile(in, in_batch);
    SetMTime(in, 1700000000);

    ProcessorSettings settings;
    settings.alias = "me";
    NodeTable nodes;
    nodes.nodes.push_back({"node", out, {}});
    GroupTable groups;
    AddGroup("g", 1, &groups);
    gw::GatewayLog log;
    static gw::ArticleReader reader;
    gw::ResetHeaderStore(&reader.headers, 40);
    static OutboundSet outbound;
    InboundRun run;
    run.settings = &settings;
    run.routing = {"me", "me!", false, true, &nodes, &groups};
    run.log = &log;
    run.reader = &reader;
    run.outbound = &outbound;

    g_fault_op = c.op;
    g_fault_path = std::string(c.target) == "in" ? in : out;
    g_fault_err = c.err;
    host::SetFaultHook(Fault);
    gw::Failure failure;
    const bool ok = ProcessInboundFile(&run, dir.path + "/", "n", &failure);
    host::SetFaultHook(nullptr);
    host::CloseAll();
    outbound.open = 0;

    std::string message = c.message;
    if (const size_t p = message.find("OUT"); p != std::string::npos) {
      message.replace(p, 3, out);
    }
    EXPECT_EQ(c.ok, ok) << c.err;
    EXPECT_EQ(c.exit_code, ok ? log.exit_code : failure.exit_code) << c.err;
    EXPECT_EQ(message, failure.message) << c.err;
    EXPECT_EQ(in_batch, ReadFile(in)) << c.err;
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
  ProcessorSettings settings;
  NodeTable nodes;
  nodes.nodes.push_back({"node", dir / "out.uut", {}});
  GroupTable groups;
  AddGroup("g", 1, &groups);
  gw::GatewayLog log;
  static gw::ArticleReader reader;
  gw::ResetHeaderStore(&reader.headers, 40);
  static OutboundSet outbound;
  InboundRun run;
  run.settings = &settings;
  run.routing = {"me", "me!", false, true, &nodes, &groups};
  run.log = &log;
  run.reader = &reader;
  run.outbound = &outbound;
  gw::Failure failure;
  {
    testing_support::RecordHostOps record;
    EXPECT_TRUE(ProcessInboundFile(&run, dir.path + "/", "n", &failure));
    EXPECT_EQ((std::vector<std::string>{"sync " + (dir / "out.uut"),
                                        "delete " + (dir / "n")}),
              record.ops());
  }
  host::CloseAll();
  outbound.open = 0;

  // The news transport appends to the file while it is read: it is kept.
  const std::string batch = ReadFile(dir / "out.uut");
  WriteFile(dir / "n", batch);
  SetMTime(dir / "n", 1700000000);
  host::SetFaultHook([](host::Op op, std::string_view path) {
    if (op == host::Op::kRead && path.ends_with("/n")) {
      std::ofstream(std::string(path), std::ios::app) << "#! rnews 3\nab\n";
    }
    return 0;
  });
  EXPECT_TRUE(ProcessInboundFile(&run, dir.path + "/", "n", &failure));
  host::SetFaultHook(nullptr);
  host::CloseAll();
  outbound.open = 0;
  EXPECT_EQ(batch + "#! rnews 3\nab\n", ReadFile(dir / "n"));
  EXPECT_EQ(log.exit_code, 0);
}

}  // namespace
}  // namespace pallamar
