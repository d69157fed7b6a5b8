/*
 * Runs HandleInboundFile on one file in a fresh temporary directory per case and checks which
 * handler events and hooks it called, how the file ended and what was logged. Handle gives the
 * file a last-write time long past, so the settle check takes it at once, and builds an
 * InboundCycle whose callbacks append to a Trace. Inject is the host fault hook for that one call
 * only, driven by the globals g_fault, g_path and g_reads, which Handle resets before each call.
 */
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

// Expected records go through the same date masking as the log read back, under the TEST tag
// Handle gives the log.
std::string Record(const std::string& flag, const std::string& message) {
  return MaskedLogRecord("TEST", flag, message);
}

// What goes wrong while a file is handled.
enum class Fault {
  kNone,
  kOpen,              // the open fails (53)
  kRead,              // a read after the first block fails (57)
  kWrittenMeanwhile,  // another program appends to the file while it is read
  kSync,              // the program's sync fails
  kHandlerKeeps,      // the handler asks to keep the file, exit code 7
  kDelete,            // the delete fails (70)
};

Fault g_fault = Fault::kNone;
std::string g_path;
int g_reads = 0;

// Returns the host error for an operation on the file under test, or 0 to let it go through; the
// log and every other path are left alone.
int Inject(host::Op op, std::string_view path) {
  if (path != g_path) return 0;
  switch (g_fault) {
    case Fault::kOpen:
      return op == host::Op::kOpen ? 53 : 0;
    case Fault::kRead:
      // The first read passes because the reader takes its first block at open, so the failure
      // falls in the middle of the file, after events were handed out.
      return op == host::Op::kRead && ++g_reads > 1 ? 57 : 0;
    case Fault::kWrittenMeanwhile:
      if (op == host::Op::kRead) {
        // Each read appends another article header, so the file's size and stamp differ by the
        // time they are compared before the delete.
        std::ofstream(g_path, std::ios::app) << "#! rnews 3\nab\n";
      }
      return 0;
    case Fault::kDelete:
      return op == host::Op::kDelete ? 70 : 0;
    default:
      return 0;
  }
}

// What the cycle did with one inbound file: the handler's events (S start,
// H end of headers, B body, E end), the hooks called (sync, abandon,
// after), how it ended, and the log.
struct Trace {
  std::string calls;
  std::string outcome;  // "deleted", "kept 7", "failed 6: message", ...
  std::string log;
};

Trace Handle(const std::string& content, Fault fault) {
  TempDir dir;
  const std::string path = dir / "n";
  WriteFile(path, content);
  SetMTime(path, 1700000000);
  GatewayLog log;
  log.program_tag = "TEST";
  log.log_name = dir / "log";
  // One reader serves every call; CloseArticleReader ends its use after each file.
  static ArticleReader reader;
  // No KILLCR, 40 header lines, and the mail pattern "From ", which makes the last table case read
  // as mail.
  WireArticleReader(&reader, &log, false, 40, "From ");
  Trace t;
  InboundCycle c;
  c.log = &log;
  c.reader = &reader;
  c.verbose = false;
  c.no_article = "Nothing found in ";
  c.input_exit_code = 5;
  c.on_event = [&](const BatchEvent& ev, KeepFile* keep, Failure*) {
    const char kind = "SHBE"[int(ev.kind)];
    // A run of body events folds into one B, so the number of pieces a body comes in does not
    // show: the 30000-line article still traces as SHB.
    if (kind != 'B' || !t.calls.ends_with('B')) t.calls += kind;
    if (ev.kind == BatchEventKind::kEndOfBatch &&
        fault == Fault::kHandlerKeeps) {
      *keep = {true, 7};
    }
    return true;
  };
  c.abandon = [&] { t.calls += " abandon"; };
  c.sync = [&](Failure* f) {
    t.calls += " sync";
    // With Fault::kSync the lambda returns whatever Fail returns, after Fail has filled *f with 6
    // and the message.
    return fault != Fault::kSync || Fail(f, 6, "sync failed");
  };
  c.after_file = [&] { t.calls += " after"; };
  g_fault = fault;
  g_path = path;
  g_reads = 0;
  host::SetFaultHook(Inject);
  InboundResult result;
  Failure failure;
  const bool ok = HandleInboundFile(c, dir.path + "/", "n", &result, &failure);
  host::SetFaultHook(nullptr);
  CloseArticleReader(&reader);
  // Indexed by InboundEnd, in the order its members are declared.
  static const char* const kEnds[] = {"deleted", "not deleted", "left", "kept"};
  t.outcome =
      !ok ? "failed " + std::to_string(failure.exit_code) + ": " +
                failure.message
          : kEnds[int(result.end)] +
                (result.exit_code != 0 ? " " + std::to_string(result.exit_code)
                                       : "");
  // The file must be gone exactly when the end is kDeleted; any other end must leave it in place.
  if (ok && (result.end == InboundEnd::kDeleted) == Exists(path)) {
    t.outcome += " (file wrongly there or gone)";
  }
  if (!ok && !Exists(path)) t.outcome += " (file gone)";
  if (Exists(dir / "log")) {
    t.log = MaskLogDates(ReadFile(dir / "log"));
    // Each occurrence of the temporary directory becomes DIR, so the expected records do not
    // depend on where the directory was made.
    for (size_t p; (p = t.log.find(dir.path)) != std::string::npos;) {
      t.log.replace(p, dir.path.size(), "DIR");
    }
  }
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
    Fault fault;
    std::string calls;
    std::string outcome;
    std::vector<std::string> errors;  // logged after the processing line
  } cases[] = {
      {"handled", news, Fault::kNone, "SHBE sync after", "deleted", {}},
      {"the delete fails",
       news,
       Fault::kDelete,
       "SHBE sync after",
       "not deleted 5",
       {"(Err = 70) Can't delete inbound file DIR/n"}},
      {"a read fails",
       big,
       Fault::kRead,
       "SHB abandon",
       "failed 5: (Err = 57) Error reading input file n",
       {}},
      {"the sync fails",
       news,
       Fault::kSync,
       "SHBE sync",
       "failed 6: sync failed",
       {}},
      {"written while read",
       news,
       Fault::kWrittenMeanwhile,
       "SHBE sync after",
       "kept",
       {"File n changed while it was read - file kept"}},
      {"the handler keeps it",
       news,
       Fault::kHandlerKeeps,
       "SHBE sync after",
       "kept 7",
       {}},
      {"no article",
       "text\n",
       Fault::kNone,
       "E",
       "kept",
       {"Nothing found in n - file kept"}},
      {"cut short",
       news + "#! rnews 50\nNewsgroups: g\n\nb\n",
       Fault::kNone,
       "SHBSHBE sync after",
       "deleted",
       {"ERROR in format of file: n"}},
      {"mail runs to the end",
       "From a\nSubject: s\n\nb\n",
       Fault::kNone,
       "SHBE sync after",
       "deleted",
       {}},
  };
  for (const Case& c : cases) {
    const Trace t = Handle(c.content, c.fault);
    EXPECT_EQ(c.calls, t.calls) << c.what;
    EXPECT_EQ(c.outcome, t.outcome) << c.what;
    std::string log = Record(":", processing);
    for (const std::string& m : c.errors) log += Record("!", m);
    EXPECT_EQ(log, t.log) << c.what;
  }
}

// An empty file reaches no handler event, yet it is deleted with after_file called; a failed open
// calls nothing and logs nothing, and hands its message back as the failure.
TEST(InboundCycleTest, FilesThatAreNotRead) {
  Trace t = Handle("", Fault::kNone);
  EXPECT_EQ(" after", t.calls);
  EXPECT_EQ("deleted", t.outcome);
  EXPECT_EQ(Record("!", "File n was apparently empty"), t.log);
  t = Handle(RnewsArticle({"Newsgroups: g"}, {"body"}), Fault::kOpen);
  EXPECT_EQ("", t.calls);
  EXPECT_EQ("failed 5: (Err = 53) Can't open input file n", t.outcome);
  EXPECT_EQ("", t.log);
}

}  // namespace
}  // namespace gw
