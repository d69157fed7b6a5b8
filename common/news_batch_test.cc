/*
 * Tests the news batch reader by rendering its event stream as text and comparing it with the
 * expected rendering. ReadBatch sets up an ArticleReader with a fresh log, captures console output
 * and calls NextEvent until the end-of-batch event or a fatal error. Most tests read each batch
 * with several chunk sizes, with and without body runs, or with a large minimum block, and demand
 * the same events every time. Pass reads a batch and writes its articles out again, so the written
 * batches can be checked to parse. MailEvents does the same rendering for files read with a mail
 * pattern.
 */
#include "common/news_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::MaskLogDates;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// An article with its batch line; the announced length is the true one plus
// `delta`.
std::string Article(const std::vector<std::string>& lines, int delta = 0) {
  std::string body;
  for (const auto& l : lines) body += l + "\n";
  // The announced length counts every line plus its line feed: {"A: 1", "", "x"} gives "A:
  // 1\n\nx\n", 8 bytes, so the batch line is "#! rnews 8".
  return "#! rnews " + std::to_string(int(body.size()) + delta) + "\n" + body;
}

struct BatchRun {
  std::string events;  // one line per event
  // The size of the largest line_lf handed out in a body event, partial pieces included, so a test
  // can bound it by the chunk size.
  size_t largest_body_event = 0;
  std::string console;
  std::string log;
  std::string error;  // the fatal message, when NextEvent failed
};

// Reads `path` to its end and renders the events:
//   S<length>  H<remaining>[line]...  B<line>  E<owed>
// A body event carrying a run of lines gives one B per line, so the
// rendering is the same with and without body runs.
BatchRun ReadBatch(const std::string& dir, const std::string& path,
                   bool kill_cr = false, int chunk = 2048, size_t min_block = 0,
                   bool body_runs = false, ArticleReader* shared = nullptr) {
  BatchRun run;
  GatewayLog log;
  log.program_tag = "PALLAMAR";
  log.log_name = dir + "/gate.log";
  WriteFile(log.log_name, "");
  ArticleReader local;
  // A caller's reader lets a test look at its state, such as the header store's capacity, after
  // the run.
  ArticleReader& r = shared != nullptr ? *shared : local;
  r.log = &log;
  r.kill_cr = kill_cr;
  r.exact_lengths = true;
  r.input.min_block = min_block;
  r.body_runs = body_runs;
  // Pending console output is flushed before the capture starts and again before it ends, so the
  // captured text holds only this run's output.
  host::ConsoleFlush();
  testing::internal::CaptureStdout();
  // An open failure still ends the capture and returns the run with only its error filled.
  if (!OpenArticleReader(&r, path, "IN.NWS", chunk, &run.error)) {
    host::ConsoleFlush();
    testing::internal::GetCapturedStdout();
    return run;
  }
  BatchEvent ev;
  std::string pieces;  // the start of a body line that came in pieces
  while (true) {
    if (!NextEvent(&r, &ev, &run.error)) break;
    // Every piece of a partial body line must be joined before any other event arrives.
    if (ev.kind != BatchEventKind::kBodyLine) {
      EXPECT_EQ("", pieces);
    }
    switch (ev.kind) {
      case BatchEventKind::kStartOfArticle:
        run.events += "S" + std::to_string(ev.length) + "\n";
        break;
      case BatchEventKind::kEndOfHeaders:
        // An oversized header renders as "O<remaining> <lines kept>", with no header text.
        if (ev.oversized) {
          // The lines kept are told by their count.
          run.events += "O" + std::to_string(ev.remaining) + " " +
                        std::to_string(r.headers.count) + "\n";
          break;
        }
        run.events += "H" + std::to_string(ev.remaining);
        for (int i = 0; i < r.headers.count; ++i) {
          run.events += "[" + r.headers.lines[size_t(i)] + "]";
        }
        run.events += "\n";
        break;
      case BatchEventKind::kBodyLine:
        run.largest_body_event =
            std::max(run.largest_body_event, ev.line_lf.size());
        // A piece has no line feed of its own, so line and line_lf match; it is never empty and is
        // held until the line's last piece arrives.
        if (ev.partial) {
          EXPECT_EQ(ev.line, ev.line_lf);
          EXPECT_FALSE(ev.line.empty());
          pieces += ev.line;
          break;
        }
        // A whole line, or a run of lines, has line_lf one byte longer than line, ending in the
        // line feed.
        EXPECT_EQ(ev.line.size() + 1, ev.line_lf.size());
        EXPECT_EQ('\n', ev.line_lf.back());
        // Splits line_lf at each line feed so a run renders one B per line; held pieces prefix
        // only the first, so pieces "xy" and line_lf "a\nb\n" give "Bxya\nBb\n".
        for (std::string_view rest = ev.line_lf; !rest.empty();) {
          size_t lf = rest.find('\n');
          run.events += "B" + pieces + std::string(rest.substr(0, lf)) + "\n";
          pieces.clear();
          rest.remove_prefix(lf + 1);
        }
        break;
      case BatchEventKind::kEndOfBatch:
        run.events += "E" + std::to_string(ev.owed) + "\n";
        break;
    }
    // End of batch stops the loop; a failed NextEvent has already left it with run.error set.
    if (ev.kind == BatchEventKind::kEndOfBatch) break;
  }
  host::ConsoleFlush();
  run.console = testing::internal::GetCapturedStdout();
  // Dates in the log are masked to "DD MMM HH:MM:SS" so the expected text stays fixed.
  run.log = MaskLogDates(ReadFile(log.log_name));
  // The log is local to this call, so a shared reader must not keep pointing at it.
  r.log = nullptr;
  return run;
}

// The console and log texts of a format error in IN.NWS; the log line carries flag "!" and the
// program tag.
const char kFormatConsole[] = "\r\nERROR in format of file: IN.NWS\r\n";
const char kFormatLog[] =
    "! DD MMM HH:MM:SS PALLAMAR ERROR in format of file: IN.NWS\r\n";

TEST(NewsBatchTest, ReadsArticlesAndTheirEdgeCases) {
  // In "one article" the lines take 10, 11, 1, 5, 1 and 5 bytes, 33 in all, and the body after the
  // empty line takes 11: "S33" then "H11". "Last body line one byte too long" announces 13: the
  // header block takes 6, "ok\n" 3, and the 4 bytes left cannot hold "last" with its line feed, so
  // the reader hands out "las" and reports a format error.
  struct {
    const char* what;
    std::string content;
    bool kill_cr;
    std::string events;
    std::string console;
  } cases[] = {
      {"empty file", "", false, "E0\n", ""},
      {"no batch line", "#! cunbatch\nabc\n", false, "E0\n", ""},
      {"one article",
       Article({"Path: a!b", "Subject: x", "", "body", "", "last"}), false,
       "S33\nH11[Path: a!b][Subject: x]\nBbody\nB\nBlast\nE0\n", ""},
      {"skipped lines before, between and after articles",
       "#! cunbatch\njunk\n" + Article({"A: 1", "", "x"}) + "junk\n" +
           Article({"B: 2", "", "y"}) + "tail",
       false, "S8\nH2[A: 1]\nBx\nS8\nH2[B: 2]\nBy\nE0\n", ""},
      {"prefix in capitals", "#! RNEWS 8\nA: 1\n\nb\n", false,
       "S8\nH2[A: 1]\nBb\nE0\n", ""},
      {"space after the prefix required", "#!rnews 8\n#! rnews8\n", false,
       "E0\n", ""},
      {"spaces before the length", "#! rnews    8\nA: 1\n\nb\n", false,
       "S8\nH2[A: 1]\nBb\nE0\n", ""},
      {"continuation lines unfolded",
       Article({"Subject: a", "  b",
                "\t \x01"
                "c",
                "N: 1", "", "x"}),
       false, "S28\nH2[Subject: a b c][N: 1]\nBx\nE0\n", ""},
      {"continuation line of blanks alone adds nothing",
       Article({"Subject: a", " \t", "", "x"}), false,
       "S17\nH2[Subject: a]\nBx\nE0\n", ""},
      {"indented line before the first header is lost",
       Article({"  lost", "A: 1", "", "x"}), false, "S15\nH2[A: 1]\nBx\nE0\n",
       ""},
      {"last body line one byte too long",
       Article({"A: 1", "", "ok", "last"}, -1), false,
       "S13\nH7[A: 1]\nBok\nBlas\nE0\n", kFormatConsole},
      {"long body line cut in its middle",
       Article({"A: 1", "", "0123456789abcdef", "x"}, -8), false,
       "S17\nH11[A: 1]\nB0123456789\nE0\n", kFormatConsole},
      {"article ending at its empty line, the rest skipped",
       Article({"A: 1", "", "abcdef", "ghi"}, -11) + Article({"B: 2", "", "y"}),
       false, "S6\nH0[A: 1]\nS8\nH2[B: 2]\nBy\nE0\n", ""},
      {"article ending before its empty line is dropped",
       "#! rnews 5\nA: 1\nB: 2\n\nbody\n" + Article({"C: 3", "", "z"}), false,
       "S5\nS8\nH2[C: 3]\nBz\nE0\n", kFormatConsole},
      {"count of 0 is dropped", "#! rnews 0\n\n" + Article({"C: 3", "", "z"}),
       false, "S0\nS8\nH2[C: 3]\nBz\nE0\n", kFormatConsole},
      {"negative count is dropped", "#! rnews -5\n\n", false, "S-5\nE0\n",
       kFormatConsole},
      {"count ending inside the empty line is dropped", "#! rnews 5\nA: 1\n\n",
       false, "S5\nE0\n", kFormatConsole},
      {"CR LF lines counted for LF alone, with KILLCR",
       "#! rnews 8\r\nA: 1\r\n\r\nb\r\n#! rnews 8\r\nB: 2\r\n\r\nc\r\n", true,
       "S8\nH2[A: 1]\nBb\nS8\nH2[B: 2]\nBc\nE0\n", ""},
      {"CR LF lines counted for LF alone, without KILLCR: the body is short",
       "#! rnews 8\r\nA: 1\r\n\r\nb\r\n", false, "S8\nH0[A: 1]\nE0\n", ""},
      {"CR LF counts include CR, with KILLCR: the next article is body",
       "#! rnews 11\r\nA: 1\r\n\r\nb\r\n#! rnews 11\r\nB: 2\r\n\r\nc\r\n", true,
       "S11\nH5[A: 1]\nBb\nB#!\nE0\n", kFormatConsole},
      {"CR LF counted: line ends, the length given for LF ends",
       "#! rnews 11\nA: 1\r\n\r\nb\r\n#! rnews 10\r\nB: 2\r\n\r\nc\n", false,
       "S11\nH2[A: 1]\nBb\nS10\nH2[B: 2]\nBc\nE0\n", ""},
      {"CR LF body lines, a CR inside a line and a CR before a CR LF",
       "#! rnews 22\nA: 1\r\n\r\nb\r\n\r\nx\ry\r\nz\r\r\n", false,
       "S22\nH10[A: 1]\nBb\nB\nBx\ry\nBz\r\nE0\n", ""},
      {"count ending between the CR and the LF of a line",
       "#! rnews 13\nA: 1\r\n\r\nabcd\r\n", false, "S13\nH5[A: 1]\nBabcd\nE0\n",
       kFormatConsole},
      {"batch line as the last line", "#! rnews 8", false, "S8\nE0\n", ""},
      {"file ends in the headers", "#! rnews 80\nA: 1\nB: 2", false,
       "S80\nE0\n", ""},
      {"file ends in the body: length held to the file, bytes owed",
       Article({"A: 1", "", "x", "yz"}, 1000), false,
       "S1011\nH6[A: 1]\nBx\nByz\nE1\n", ""},
      {"file ends in the body without a final line feed",
       "#! rnews 500\nA: 1\n\nx\nyz", false, "S500\nH5[A: 1]\nBx\nByz\nE0\n",
       ""},
      {"file ends right after the empty line", "#! rnews 500\nA: 1\n", false,
       "S500\nE0\n", ""},
      {"file ends with the empty line", "#! rnews 500\nA: 1\n\n", false,
       "S500\nH0[A: 1]\nE0\n", ""},
  };
  TempDir t;
  for (const auto& c : cases) {
    WriteFile(t / "in.nws", c.content);
    // Chunks of 2 and 5 bytes split every batch line and header across reads; 513 and 2048 hold
    // whole lines.
    for (int chunk : {2, 5, 513, 2048}) {
      for (bool runs : {false, true}) {
        BatchRun run =
            ReadBatch(t.path, t / "in.nws", c.kill_cr, chunk, 0, runs);
        EXPECT_EQ("", run.error) << c.what;
        EXPECT_EQ(c.events, run.events)
            << c.what << ", chunk " << chunk << ", runs " << runs;
        EXPECT_EQ(c.console, run.console) << c.what;
        // A case with console text must also log the format error exactly once; a case without
        // must log nothing.
        EXPECT_EQ(c.console.empty() ? "" : kFormatLog, run.log) << c.what;
      }
    }
  }
}

// Two articles of 41 header lines each: the growth messages appear once, so the grown store is
// kept for the second article, and its capacity ends at 50.
TEST(NewsBatchTest, HeaderStoreGrowsByTenAndKeepsItsCapacity) {
  std::vector<std::string> lines;
  std::string expected_headers;
  for (int i = 1; i <= 41; ++i) {
    lines.push_back("X-" + std::to_string(i) + ": v");
    expected_headers += "[X-" + std::to_string(i) + ": v]";
  }
  lines.push_back("");
  lines.push_back("b");
  TempDir t;
  WriteFile(t / "in.nws", Article(lines) + Article(lines));
  ArticleReader r;
  // The shared reader lets the capacity be checked after the run.
  BatchRun run = ReadBatch(t.path, t / "in.nws", false, 2048, 0, false, &r);
  size_t length = 0;
  // The same count Article makes: each line plus its line feed.
  for (const auto& l : lines) length += l.size() + 1;
  // "H2" because only "b\n", 2 bytes, follows the empty line.
  const std::string article = "H2" + expected_headers + "\nBb\n";
  const std::string len = std::to_string(length);
  EXPECT_EQ("S" + len + "\n" + article + "S" + len + "\n" + article + "E0\n",
            run.events);
  EXPECT_EQ(
      "Excessive header lines-check config (HEADERLINES)\r\n"
      "Attempting to increase header storage area\r\n",
      run.console);
  EXPECT_EQ(
      "! DD MMM HH:MM:SS PALLAMAR Excessive header lines-check config "
      "(HEADERLINES)\r\n"
      "! DD MMM HH:MM:SS PALLAMAR Attempting to increase header storage "
      "area\r\n",
      run.log);
  EXPECT_EQ(50, r.headers.capacity);
}

// An article whose header passes the bounds of the header store is read and
// counted, its end of headers says so with the lines that fitted, and the
// reader goes on with its body and the next article.
TEST(NewsBatchTest, OversizedHeadersArePassedOver) {
  std::string many;
  // One line past kMaxHeaderLines.
  for (int i = 0; i <= kMaxHeaderLines; ++i) many += "H: v\n";
  std::string wide = "H: v\n";
  // Two continuation lines of 600 KiB each pass the byte bound while the line count stays at 3.
  for (int i = 0; i < 2; ++i) wide += " " + std::string(600 * 1024, 'w') + "\n";
  const std::string next = Article({"N: 1", "", "next"});
  struct {
    const char* what;
    std::string header;
    int kept;
  } cases[] = {
      {"too many lines", many, kMaxHeaderLines},
      {"too many bytes", wide, 1},
      {"one line too wide",
       "A: a\nH: " + std::string(kMaxHeaderBytes, 'w') + "\nC: c\n", 1},
  };
  TempDir t;
  for (const auto& c : cases) {
    const std::string text = c.header + "\nbody\n";
    WriteFile(t / "in.nws",
              "#! rnews " + std::to_string(text.size()) + "\n" + text + next);
    ArticleReader r;
    ResetHeaderStore(&r.headers, kMaxHeaderLines);
    BatchRun run =
        ReadBatch(t.path, t / "in.nws", false, 2048, kReadBlockSize, false, &r);
    EXPECT_EQ("", run.error) << c.what;
    // "O5" because "body\n" is 5 bytes; the next article, "N: 1\n\nnext\n", is 11 bytes with 5
    // after its empty line.
    EXPECT_EQ("S" + std::to_string(text.size()) + "\nO5 " +
                  std::to_string(c.kept) +
                  "\nBbody\nS11\nH5[N: 1]\nBnext\nE0\n",
              run.events)
        << c.what;
    CloseArticleReader(&r);
  }
}

// Lines longer than the read block, before the first batch line and in a
// body, are never held whole: body lines arrive in pieces of at most one
// block, whatever the line's length.
TEST(NewsBatchTest, LongLinesPassInPiecesOfTheReadBlock) {
  // A letter every 777 bytes makes any misplaced or dropped piece change the text.
  std::string big(3 * 1024 * 1024 + 7, 'b');
  for (size_t i = 0; i < big.size(); i += 777) big[i] = char('a' + i % 26);
  // A 2 MiB junk line before the first batch line must be passed over without being held whole.
  const std::string junk(2 * 1024 * 1024, 'j');
  TempDir t;
  WriteFile(t / "in.nws", junk + "\n" + Article({"A: 1", "", big, "end"}) +
                              Article({"B: 2", "", big + "tail"}, -5));
  // The first article is big plus 11 bytes ("A: 1\n", "\n", big with its line feed, "end\n"), with
  // big plus 5 after the empty line. The second announces big plus 11 minus 5, so its body is big
  // bytes, and the line comes out one byte short, which also gives the format error.
  const std::string expected =
      "S" + std::to_string(big.size() + 11) + "\nH" +
      std::to_string(big.size() + 5) + "[A: 1]\nB" + big + "\nBend\nS" +
      std::to_string(big.size() + 6) + "\nH" + std::to_string(big.size() + 0) +
      "[B: 2]\nB" + big.substr(0, big.size() - 1) + "\nE0\n";
  for (int chunk : {513, 2048}) {
    for (bool runs : {false, true}) {
      BatchRun run = ReadBatch(t.path, t / "in.nws", false, chunk, 0, runs);
      EXPECT_EQ("", run.error);
      EXPECT_TRUE(expected == run.events) << chunk << " " << runs;
      EXPECT_EQ(kFormatConsole, run.console);
      // No body event may carry more than one chunk, whatever the line's length.
      EXPECT_LE(run.largest_body_event, size_t(chunk)) << chunk;
    }
  }
}

// FailReads lets g_reads_left reads succeed and fails every later read with kErrDeviceIo; all
// other operations pass with 0.
int g_reads_left = 0;
int FailReads(host::Op op, std::string_view) {
  if (op != host::Op::kRead) return 0;
  return g_reads_left-- > 0 ? 0 : host::kErrDeviceIo;
}

TEST(NewsBatchTest, FatalFailuresComeBackAsMessages) {
  TempDir t;
  WriteFile(t / "in.nws", Article({"A: 1", "", std::string(3000, 'x')}));
  BatchRun missing = ReadBatch(t.path, t / "gone.nws");
  EXPECT_EQ("(Err = 53) Can't open input file IN.NWS", missing.error);

  host::SetFaultHook(FailReads);
  // With 0 the very first read fails; with 1 the second does.
  for (int reads : {0, 1}) {
    g_reads_left = reads;
    BatchRun run = ReadBatch(t.path, t / "in.nws", false, 1024);
    EXPECT_EQ("(Err = 57) Error reading input file IN.NWS", run.error) << reads;
  }
  // The hook is removed so later tests read normally.
  host::SetFaultHook(nullptr);
}

TEST(NewsBatchTest, BatchLengthNumbers) {
  struct {
    const char* line;
    int32_t length;
  } cases[] = {
      {"#! rnews 1234", 1234},
      {"#! rnews    77 extra", 77},
      {"#! rnews ", 0},
      {"#! rnews abc", 0},
      {"#! rnews 12.4", 12},
      {"#! rnews 12.5", 13},
      {"#! rnews 12.", 12},
      {"#! rnews -3", -3},
      {"#! rnews +9", 9},
      {"#! rnews 1e3", 1},
      {"#! rnews 0x10", 0},
      {"#! rnews \t5", 0},
      {"#! rnews 2147483647", 2147483647},
      {"#! rnews 99999999999999999999", 2147483647},
      {"#! rnews -99999999999", -2147483647 - 1},
  };
  // From these cases: spaces before the number are skipped but a tab gives 0, a sign is taken,
  // reading stops at the first other byte, a fraction rounds half up (12.5 gives 13), and values
  // beyond 32 bits are held to the int32 limits.
  for (const auto& c : cases) {
    EXPECT_EQ(c.length, ParseBatchLength(c.line)) << c.line;
  }
}

// Passes every article of `in` on to the batch `out`, as the newsgroup
// processor does, padding an article the inbound batch ended inside.
void Pass(const std::string& in, const std::string& out) {
  ArticleReader r;
  r.exact_lengths = true;
  host::File f;
  int err = 0;
  std::string error;
  ASSERT_TRUE(host::Open(out, host::OpenMode::kAppend, &f, &err, 512));
  ASSERT_TRUE(OpenArticleReader(&r, in, "IN", 2048, &error));
  BatchEvent ev;
  std::string head;
  bool passing = false;
  while (NextEvent(&r, &ev, &error)) {
    if (ev.kind == BatchEventKind::kEndOfHeaders) {
      // The new length is worked out from the unfolded headers kept and the body bytes still to
      // come.
      int64_t length = NewArticleLength(r.headers.lines.data(), r.headers.count,
                                        ev.remaining);
      BuildArticleHead(length, r.headers.lines.data(), r.headers.count, &head);
      ASSERT_TRUE(WriteArticleHead(&f, head, &err));
      passing = true;
    } else if (ev.kind == BatchEventKind::kBodyLine) {
      ASSERT_TRUE(WriteBodyLine(&f, ev.line_lf, &err));
    } else if (ev.kind == BatchEventKind::kEndOfBatch) {
      // Only an article whose headers were written is padded; a batch that ended before any
      // headers owes nothing.
      if (passing) {
        ASSERT_TRUE(PadArticle(&f, ev.owed, &err));
      }
      break;
    }
  }
  EXPECT_EQ("", error);
  ASSERT_TRUE(host::Close(&f, &err));
}

TEST(NewsBatchTest, WrittenBatchesStayParseable) {
  TempDir t;
  // In the first case the reader drops the CR of each CR LF end and unfolds "Subject", so the
  // written article takes 13 + 4 + 1 + 2 + 1 + 3 = 24 bytes. In "inbound ends inside the body" the
  // lines take 13 bytes and the 1 byte owed is padded with a line feed, giving 14.
  struct {
    const char* what;
    std::string first;  // passed first, then `second`, into one batch
    std::string written;
  } cases[] = {
      {"complete articles, folded and CR LF lines",
       Article({"Subject: a", " b", "P: \r", "", "x\r", "", "y\r\r"}),
       "#! rnews 24\nSubject: a b\nP: \n\nx\n\ny\r\n"},
      {"cut last line", Article({"A: 1", "", "abcd"}, -2),
       "#! rnews 9\nA: 1\n\nab\n"},
      {"inbound ends inside the body", Article({"A: 1", "", "abc", "de"}, 5000),
       "#! rnews 14\nA: 1\n\nabc\nde\n\n"},
      {"inbound ends inside a last line without line feed",
       "#! rnews 5000\nA: 1\n\nabc\nde", "#! rnews 13\nA: 1\n\nabc\nde\n"},
  };
  const std::string second = Article({"Z: 9", "", "end"});
  for (const auto& c : cases) {
    WriteFile(t / "one", c.first);
    WriteFile(t / "two", second);
    WriteFile(t / "out", "");
    Pass(t / "one", t / "out");
    Pass(t / "two", t / "out");
    // The second article must follow unchanged, which holds only when the first written length is
    // exact.
    EXPECT_EQ(c.written + second, ReadFile(t / "out")) << c.what;
  }
}

// A line as the reader hands it out: without the CR of a CR LF line end.
std::string Chop(const std::string& line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// Random batches: articles with folded headers, body lines of 0 to 100 KB of
// any bytes but line feed, junk between articles.  Returns the batch and the
// events expected from it.
void RandomBatch(std::string* batch, std::string* expected) {
  // The fixed seed makes every run build the same batch.
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  auto bytes = [&](int n) {
    std::string s(size_t(n), ' ');
    for (char& c : s) {
      c = char(pick(0, 255));
      // Line feeds become 'n' so a random string never splits its line; CR and every other byte
      // stay.
      if (c == '\n') c = 'n';
    }
    return s;
  };
  for (int a = 0; a < 60; ++a) {
    if (pick(0, 3) == 0) *batch += "junk " + bytes(pick(0, 30)) + "\n";
    std::vector<std::string> lines;
    std::string headers;
    for (int h = pick(1, 45); h > 0; --h) {
      std::string name = "X-" + std::to_string(h) + ": ";
      std::string line = name + bytes(pick(0, 60));
      lines.push_back(line);
      // A header with a trailing CR is expected without it, and each continuation " \t" plus part
      // adds one space and the chopped part.
      std::string unfolded = Chop(line);
      while (pick(0, 4) == 0) {
        std::string part = "x" + bytes(pick(0, 20));
        lines.push_back(" \t" + part);
        unfolded += " " + Chop(part);
      }
      headers += "[" + unfolded + "]";
    }
    lines.push_back("");
    std::string body;
    for (int b = pick(0, 40); b > 0; --b) {
      // One body line in ten runs up to 100 KiB; the others stay under 81 bytes.
      int n = pick(0, 9) == 0 ? pick(0, 100 * 1024) : pick(0, 80);
      std::string line = bytes(n);
      // A batch line inside a body must still read as a body line.
      if (pick(0, 10) == 0) line = "#! rnews 12";
      lines.push_back(line);
      body += "B" + Chop(line) + "\n";
    }
    size_t size = 0;
    for (const auto& l : lines) size += l.size() + 1;
    *expected += "S" + std::to_string(size) + "\nH";
    *batch += Article(lines);
    // The remaining count is what the reader hands out: each body line with its CR chopped, plus a
    // line feed; the first empty line starts the body and later ones count.
    size_t body_bytes = 0;
    bool in_body = false;
    for (const auto& l : lines) {
      if (in_body) body_bytes += Chop(l).size() + 1;
      if (l.empty() && !in_body) in_body = true;
    }
    *expected += std::to_string(body_bytes) + headers + "\n" + body;
  }
  *expected += "E0\n";
}

TEST(NewsBatchTest, RandomBatchesReadTheSameWithEveryChunkSize) {
  std::string batch, expected;
  RandomBatch(&batch, &expected);
  TempDir t;
  WriteFile(t / "in.nws", batch);
  std::vector<int> chunks = {513,  514,  1023, 1024,  1025,
                             4095, 4096, 4097, 65535, 65536};
  // Sizes every 331 bytes from 515 up to 65536, beside the sizes around powers of two.
  for (int c = 515; c < 65536; c += 331) chunks.push_back(c);
  for (int chunk : chunks) {
    for (bool runs : {false, true}) {
      BatchRun run = ReadBatch(t.path, t / "in.nws", false, chunk, 0, runs);
      ASSERT_EQ("", run.error) << chunk;
      ASSERT_TRUE(expected == run.events)
          << "chunk " << chunk << ", runs " << runs;
    }
  }
  // A minimum block of kReadBlockSize must give the same events.
  for (bool runs : {false, true}) {
    BatchRun large =
        ReadBatch(t.path, t / "in.nws", false, 2048, kReadBlockSize, runs);
    EXPECT_TRUE(expected == large.events) << runs;
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The events of a file read with a mail pattern: M (mail start), S<length>,
// H<header count>, B<line>, and E, with "c" when the file ended inside an
// article.
std::string MailEvents(const std::string& content, const std::string& pattern,
                       int chunk) {
  TempDir t;
  WriteFile(t / "in", content);
  ArticleReader r;
  r.input.min_block = 0;
  // An empty pattern leaves the reader on batch lines alone.
  r.mail_pattern = pattern;
  std::string err;
  EXPECT_TRUE(OpenArticleReader(&r, t / "in", "in", chunk, &err));
  std::string out;
  BatchEvent ev;
  std::string piece;
  do {
    EXPECT_TRUE(NextEvent(&r, &ev, &err)) << err;
    switch (ev.kind) {
      case BatchEventKind::kStartOfArticle:
        out += ev.mail ? "M " : "S" + std::to_string(ev.length) + " ";
        break;
      case BatchEventKind::kEndOfHeaders:
        out += "H" + std::to_string(r.headers.count) + " ";
        break;
      case BatchEventKind::kBodyLine:
        piece += ev.line;
        // Pieces are joined until a whole line arrives, so the rendering does not depend on chunk
        // size.
        if (!ev.partial) out += "B" + piece + " ", piece.clear();
        break;
      case BatchEventKind::kEndOfBatch:
        // "Ec" marks a file that ended inside an article.
        out += ev.cut_short ? "Ec" : "E";
        break;
    }
  } while (ev.kind != BatchEventKind::kEndOfBatch);
  return out;
}

TEST(NewsBatchTest, MailFilesRunToTheirEnd) {
  struct Case {
    std::string content, pattern, events;
  } cases[] = {
      {"From a@b\nTo: x\n\nFrom here\n#! rnews 3\nend\n", "From ",
       "M H1 BFrom here B#! rnews 3 Bend Ec"},
      {"junk\nFrom a\nTo: x\n\nb", "From ", "M H1 Bb Ec"},
      {"From a\nTo: x\n\nb\n", "", "E"},             // no pattern: not mail
      {"from a\nTo: x\n\nb\n", "From ", "E"},        // compared with case
      {"From a\nTo: x\nCc: y", "From ", "M H2 Ec"},  // ends in the headers
      {"From a\r\nTo: x\r\n\r\nb\r\n", "From ", "M H1 Bb Ec"},
      {"#! rnews 8\nA: 1\n\nb\n", "#!", "M H1 Bb Ec"},  // mail comes first
      {"#! rnews 8\nA: 1\n\nb\n", "From ", "S8 H1 Bb E"},
      {"#! rnews 80\nA: 1\n\nb\n", "From ", "S80 H1 Bb Ec"},
  };
  // A mail start runs to the end of the file, batch lines in it read as body, and the pattern is
  // matched with case; a batch article one byte short of its length also ends "Ec".
  for (const Case& c : cases) {
    for (int chunk : {2, 7, 2048}) {
      EXPECT_EQ(c.events, MailEvents(c.content, c.pattern, chunk))
          << c.content << " chunk " << chunk;
    }
  }
}

}  // namespace
}  // namespace gw
