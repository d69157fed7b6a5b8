#include "tosser/inbound_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"

namespace quellin {
namespace {

using testing_support::ListDir;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

// A tosser run over the areas comp.<name> in t/<name>/, logging to t/log,
// with one inbound file t/in/n holding `batch`.  The run and its tables
// live on until the next call, as a program's do for its whole run.
TossRun* NewRun(const TempDir& t, const std::vector<std::string>& areas,
                const std::string& batch,
                const gw::BoardCharset* charset = nullptr) {
  struct Tosser {
    TosserConfig config;
    gw::GatewayLog log;
    gw::ArticleReader reader;
    MessageSet messages;
    TossRun run;
  };
  static std::unique_ptr<Tosser> tosser;
  tosser = std::make_unique<Tosser>();
  MakeDirs(t / "in");
  WriteFile(t / "in/n", batch);
  SetMTime(t / "in/n", 1700000000);
  TosserConfig& config = tosser->config;
  config.settings.verbose = false;
  config.settings.charset = charset;
  config.areas.entries = {{"NetMail Area", "", 0, 0},
                          {"Bad Messages Area!", "", 0, 0}};
  for (const std::string& a : areas) {
    MakeDirs(t / a);
    config.areas.entries.push_back({"comp." + a, t / (a + "/"), 0, 0});
  }
  tosser->log.program_tag = "QUELLIN";
  tosser->log.log_name = t / "log";
  PrepareRun(&config, &tosser->log, &tosser->reader, &tosser->messages,
             &tosser->run);
  return &tosser->run;
}

// An rnews batch of one article.
std::string Batch(const std::string& article) {
  return "#! rnews " + std::to_string(article.size()) + "\n" + article;
}

int g_writes = 0;

// Fails the second write into a message of area b: in the middle of the
// article's body, after both messages have been begun.
int FailBodyWrite(host::Op op, std::string_view path) {
  if (op != host::Op::kWrite || path.find("/b/") == std::string_view::npos ||
      path.ends_with("1.msg") || path.ends_with("1.MSG")) {
    return 0;
  }
  return ++g_writes == 2 ? host::kErrDiskFull : 0;
}

// Also with a board character set, whose body goes through the MIME text.
TEST(InboundFileTest, WriteFailureLeavesNoHalfMessageAndKeepsTheFile) {
  for (const gw::BoardCharset* charset :
       {static_cast<const gw::BoardCharset*>(nullptr),
        gw::FindBoardCharset("CP437")}) {
    TempDir t;
    std::string text = "Newsgroups: comp.a,comp.b\n\n";
    for (int i = 0; i < 5000; ++i) text += std::string(40, 'x') + "\n";
    const std::string batch = Batch(text);
    TossRun* run = NewRun(t, {"a", "b"}, batch, charset);

    g_writes = 0;
    host::SetFaultHook(FailBodyWrite);
    gw::Failure failure;
    const bool ok = TossFile(run, t / "in/", "n", &failure);
    host::SetFaultHook(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(6, failure.exit_code);
    EXPECT_EQ("(Err = 61) Error while writing message", failure.message);
    // Only the high-water marks remain; the inbound file is untouched.
    EXPECT_EQ((std::vector<std::string>{"1.msg"}), ListDir(t / "a"));
    EXPECT_EQ((std::vector<std::string>{"1.msg"}), ListDir(t / "b"));
    EXPECT_EQ(batch, ReadFile(t / "in/n"));
  }
}

// The messages are on the disk before the inbound file is deleted; when
// they cannot be synced, the run ends and the file stays.

TEST(InboundFileTest, MessagesAreSyncedBeforeTheInboundFileIsDeleted) {
  for (int sync_error : {0, 57}) {
    TempDir t;
    TossRun* run =
        NewRun(t, {"a"}, Batch("Path: x\nNewsgroups: comp.a\n\nbody\n"));
    gw::Failure failure;
    std::vector<std::string> ops;
    bool ok;
    {
      testing_support::RecordHostOps record(sync_error);
      ok = TossFile(run, t / "in/", "n", &failure);
      ops = record.ops();
    }
    // The high-water mark and the message, each given its name once
    // complete (linked, or renamed from a temporary name).
    for (std::string& op : ops) {
      if (op.starts_with("rename " + (t / "a/"))) op = "named in a";
    }
    std::vector<std::string> expected(2, "named in a");
    expected.push_back("sync " + (t / "a/"));
    if (sync_error == 0) {
      EXPECT_TRUE(ok);
      expected.push_back("delete " + (t / "in/n"));
      EXPECT_EQ(expected, ops);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(6, failure.exit_code);
      EXPECT_EQ("(Err = 57) Error while writing message", failure.message);
      EXPECT_EQ(expected, ops);
      EXPECT_TRUE(testing_support::Exists(t / "in/n"));
    }
  }
}

int g_create_error = 0;
int g_creates = 0;
// Fails the creation of every message in area a (unnamed, or under a
// temporary name).
int FailCreates(host::Op op, std::string_view path) {
  if (op != host::Op::kOpen ||
      (!path.ends_with("/a/") &&
       path.find("/a/.msg-") == std::string_view::npos)) {
    return 0;
  }
  ++g_creates;
  return g_create_error;
}

// A message that cannot be created is reported with its error number and
// name; one try is made, and the inbound file is kept with the write-failure
// exit code.
TEST(InboundFileTest, MessagesThatCannotBeCreatedKeepTheFile) {
  for (int error : {host::kErrPermissionDenied, host::kErrDiskFull,
                    host::kErrTooManyFiles}) {
    TempDir t;
    const std::string batch = Batch("Newsgroups: comp.a\n\nbody\n");
    TossRun* run = NewRun(t, {"a"}, batch);
    WriteFile(t / "a/1.msg", std::string(200, 'h'));
    g_create_error = error;
    g_creates = 0;
    host::SetFaultHook(FailCreates);
    gw::Failure failure;
    const bool ok = TossFile(run, t / "in/", "n", &failure);
    host::SetFaultHook(nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(kExitWriteMessage, run->log->exit_code);
    EXPECT_EQ(1, g_creates);
    EXPECT_EQ("! DD MMM HH:MM:SS QUELLIN " +
                  gw::ErrMessage(
                      error, "Can't create message " + (t / "a/") + "2.MSG") +
                  "\r\n",
              testing_support::MaskLogDates(ReadFile(t / "log")));
    EXPECT_EQ(batch, ReadFile(t / "in/n"));
    EXPECT_EQ(std::vector<std::string>{"1.msg"}, ListDir(t / "a", true));
  }
}

}  // namespace
}  // namespace quellin
