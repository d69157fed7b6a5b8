#include "common/inbound_cycle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::Exists;
using testing_support::MaskedLogRecord;
using testing_support::MaskLogDates;
using testing_support::ReadFile;
using testing_support::RnewsArticle;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Record(const std::string& flag, const std::string& message) {
  return MaskedLogRecord("TEST", flag, message);
}

// The fault the hook makes: `op` on the inbound file fails with `err`, a
// read only after the first one (the first block is read at the open); a
// read with err -1 appends an article to the file instead (another program
// writing it while it is read).
host::Op g_op;
int g_err = 0;
std::string g_path;
int g_reads = 0;

int Fault(host::Op op, std::string_view path) {
  if (op != g_op || path != g_path) return 0;
  if (g_err == -1) {
    std::ofstream(g_path, std::ios::app) << "#! rnews 3\nab\n";
    return 0;
  }
  return op == host::Op::kRead && ++g_reads == 1 ? 0 : g_err;
}

// What the cycle did with one inbound file: the handler's events (S start,
// H end of headers, B body, E end), the hooks called (sync, keep, abandon,
// after) and how it ended.
struct Trace {
  std::string calls;
  bool ok = false;
  InboundResult result;
  Failure failure;
};

Trace Handle(const std::string& dir, const std::string& content, host::Op op,
             int err, const KeepFile& keep, bool fail_sync, GatewayLog* log) {
  const std::string path = dir + "/n";
  WriteFile(path, content);
  SetMTime(path, 1700000000);
  static ArticleReader reader;
  WireArticleReader(&reader, log, false, 40, "From ");
  Trace t;
  InboundCycle c;
  c.log = log;
  c.reader = &reader;
  c.verbose = false;
  c.no_article = "Nothing found in ";
  c.input_exit_code = 5;
  c.on_event = [&](const BatchEvent& ev, KeepFile* k, Failure*) {
    const char kind = "SHBE"[int(ev.kind)];
    if (kind != 'B' || !t.calls.ends_with('B')) t.calls += kind;
    if (ev.kind == BatchEventKind::kEndOfBatch && keep.keep) *k = keep;
    return true;
  };
  c.abandon = [&] { t.calls += " abandon"; };
  c.sync = [&](Failure* f) {
    t.calls += " sync";
    return !fail_sync || Fail(f, 6, "sync failed");
  };
  c.after_delete = [&] { t.calls += " after"; };
  g_op = op;
  g_err = err;
  g_path = path;
  g_reads = 0;
  host::SetFaultHook(Fault);
  t.ok = HandleInboundFile(c, dir + "/", "n", &t.result, &t.failure);
  host::SetFaultHook(nullptr);
  CloseArticleReader(&reader);
  return t;
}

TEST(InboundCycleTest, TheLifeOfAnInboundFile) {
  const std::string news = RnewsArticle({"Newsgroups: g"}, {"body"});
  // Longer than the first block the reader takes.
  const std::string big = RnewsArticle(
      {"Newsgroups: g"}, std::vector<std::string>(30000, std::string(20, 'b')));
  const std::string processing = "Processing inbound file: DIR/n";
  struct Case {
    const char* what;
    std::string content;
    host::Op op;
    int err;  // the fault on `op` over the inbound file
    KeepFile keep;
    bool fail_sync;
    std::string calls;
    bool ok;
    InboundEnd end;
    int exit_code;                 // the result's, or the failure's
    std::string message;           // the failure's
    std::vector<std::string> log;  // after the processing line
    bool deleted;
  } cases[] = {
      {"handled and deleted",
       news,
       host::Op::kOpen,
       0,
       {},
       false,
       "SHBE sync after",
       true,
       InboundEnd::kDeleted,
       0,
       "",
       {},
       true},
      {"the delete fails",
       news,
       host::Op::kDelete,
       70,
       {},
       false,
       "SHBE sync after",
       true,
       InboundEnd::kNotDeleted,
       5,
       "",
       {"(Err = 70) Can't delete inbound file DIR/n"},
       false},
      {"the open fails",
       news,
       host::Op::kOpen,
       53,
       {},
       false,
       "",
       false,
       InboundEnd::kDeleted,
       5,
       "(Err = 53) Can't open input file n",
       {},
       false},
      {"a read fails",
       big,
       host::Op::kRead,
       57,
       {},
       false,
       "SHB abandon",
       false,
       InboundEnd::kDeleted,
       5,
       "(Err = 57) Error reading input file n",
       {},
       false},
      {"the sync fails",
       news,
       host::Op::kOpen,
       0,
       {},
       true,
       "SHBE sync",
       false,
       InboundEnd::kDeleted,
       6,
       "sync failed",
       {},
       false},
      {"written while read",
       news,
       host::Op::kRead,
       -1,
       {},
       false,
       "SHBE sync",
       true,
       InboundEnd::kKept,
       0,
       "",
       {"File n changed while it was read - file kept"},
       false},
      {"the handler keeps it",
       news,
       host::Op::kOpen,
       0,
       {true, 7},
       false,
       "SHBE sync",
       true,
       InboundEnd::kKept,
       7,
       "",
       {},
       false},
      {"no article",
       "text\n",
       host::Op::kOpen,
       0,
       {},
       false,
       "E",
       true,
       InboundEnd::kKept,
       0,
       "",
       {"Nothing found in n - file kept"},
       false},
      {"cut short",
       news + "#! rnews 50\nNewsgroups: g\n\nb\n",
       host::Op::kOpen,
       0,
       {},
       false,
       "SHBSHBE sync after",
       true,
       InboundEnd::kDeleted,
       0,
       "",
       {"ERROR in format of file: n"},
       true},
      {"mail runs to the end",
       "From a\nSubject: s\n\nb\n",
       host::Op::kOpen,
       0,
       {},
       false,
       "SHBE sync after",
       true,
       InboundEnd::kDeleted,
       0,
       "",
       {},
       true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    GatewayLog log;
    log.program_tag = "TEST";
    log.log_name = dir / "log";
    const Trace t =
        Handle(dir.path, c.content, c.op, c.err, c.keep, c.fail_sync, &log);
    auto in_dir = [&](std::string s) {
      if (const size_t p = s.find("DIR"); p != std::string::npos) {
        s.replace(p, 3, dir.path);
      }
      return s;
    };
    EXPECT_EQ(c.calls, t.calls) << c.what;
    EXPECT_EQ(c.ok, t.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(c.end, t.result.end) << c.what;
      EXPECT_EQ(c.exit_code, t.result.exit_code) << c.what;
    } else {
      EXPECT_EQ(c.exit_code, t.failure.exit_code) << c.what;
      EXPECT_EQ(c.message, t.failure.message) << c.what;
    }
    std::string log_text = c.op == host::Op::kOpen && c.err != 0
                               ? ""
                               : Record(":", in_dir(processing));
    for (const std::string& m : c.log) log_text += Record("!", in_dir(m));
    EXPECT_EQ(log_text,
              Exists(dir / "log") ? MaskLogDates(ReadFile(dir / "log")) : "")
        << c.what;
    EXPECT_EQ(c.deleted, !Exists(dir / "n")) << c.what;
  }
}

TEST(InboundCycleTest, EmptyFileIsReportedAndDeleted) {
  TempDir dir;
  GatewayLog log;
  log.program_tag = "TEST";
  log.log_name = dir / "log";
  const Trace t = Handle(dir.path, "", host::Op::kOpen, 0, {}, false, &log);
  EXPECT_TRUE(t.ok);
  EXPECT_EQ(" after", t.calls);
  EXPECT_EQ(InboundEnd::kDeleted, t.result.end);
  EXPECT_EQ(Record("!", "File n was apparently empty"),
            MaskLogDates(ReadFile(dir / "log")));
  EXPECT_FALSE(Exists(dir / "n"));
}

}  // namespace
}  // namespace gw
