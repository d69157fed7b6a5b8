/*
 * Tests the line reader by reading whole files through each reading form (whole lines, bounded
 * pieces, runs) at many block sizes and comparing a transcript of lines and statuses with the
 * expected text. Further tests cover counting CR LF pairs ahead, lines of megabytes, the classic
 * call shape with its misuse guard, and open and read failures. The read failures are injected
 * through the host fault hook, driven by a global countdown of reads.
 */
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// How Transcript reads each line.
constexpr size_t kWholeLines = 0;                  // ReadLine
// The largest size_t serves as a marker that no real piece size can equal; with it, Transcript
// tries TakeLines first and falls back to ReadLine when no run is available.
constexpr size_t kRuns = static_cast<size_t>(-1);  // TakeLines, else ReadLine

// Reads a whole file with blocks of exactly `chunk` bytes; each line is
// followed by "|" and the status that came with it.  Also checks that every
// view is followed in memory by a line feed, and that the lines, their line
// feeds and the carriage returns removed make up the file.  With a `piece`
// size the lines are read with ReadPiece and joined.
std::string Transcript(const std::string& path, int chunk, bool kill_cr,
                       size_t min_block = 0, size_t piece = kWholeLines) {
  LineReader r;
  // The default of 0 makes every block exactly `chunk` bytes, so small chunks split lines at every
  // position.
  r.min_block = min_block;
  r.kill_cr = kill_cr;
  int err = 0;
  if (!OpenLineReader(&r, path, chunk, &err)) return "open failed";
  std::string out = "open " + std::to_string(r.status) + "\n";
  int64_t handed = 0;
  // The last line comes back with status 0, so the loop ends right after handing it out; a
  // zero-byte file never enters the loop.
  while (r.status == 1) {
    std::string_view line;
    std::string joined;
    // A bound of 1 GiB leaves the run limited only by the block.
    if (piece == kRuns && TakeLines(&r, 1 << 30, &line)) {
      // Every line of a run ends with its line feed, so each find succeeds, and each line came
      // with status 1.
      for (std::string_view rest = line; !rest.empty();) {
        const size_t lf = rest.find('\n');
        out += std::string(rest.substr(0, lf)) + "|1\n";
        rest.remove_prefix(lf + 1);
      }
      handed += int64_t(line.size());
      continue;
    }
    if (piece == kWholeLines || piece == kRuns) {
      if (!ReadLine(&r, &line, &err)) return out + "read failed";
    } else {
      for (bool end = false; !end;) {
        if (!ReadPiece(&r, piece, &line, &end, &err)) return out + "failed";
        // ReadPiece is always asked for at least 2 bytes, so a piece size of 1 still allows pieces
        // of 2.
        EXPECT_LE(line.size(), std::max<size_t>(piece, 2));
        EXPECT_TRUE(end || !line.empty());
        // Only the line's last piece may change the status.
        EXPECT_TRUE(end || r.status == 1);
        joined += line;
      }
    }
    // After a whole line or a line's last piece, the byte right after the view must be the line
    // feed the header promises.
    EXPECT_EQ('\n', line.data()[line.size()]) << "chunk " << chunk;
    const std::string text =
        piece == kWholeLines || piece == kRuns ? std::string(line) : joined;
    // The +1 counts the line's line feed.
    handed += int64_t(text.size()) + 1;
    out += text + "|" + std::to_string(r.status) + "\n";
  }
  const std::string content = testing_support::ReadFile(path);
  // The file's size must equal the bytes handed out, minus the line feed counted for an unended
  // last line, plus the carriage returns removed; e.g. "abc\ndefg" hands 4 + 5 = 9, minus 1
  // unended, gives 8.
  const int64_t unended = !content.empty() && content.back() != '\n' ? 1 : 0;
  EXPECT_EQ(int64_t(content.size()), handed - unended + r.dropped_crs)
      << "chunk " << chunk << " piece " << piece;
  return out;
}

// The cases cover the empty file, empty lines, a last line with and without its line feed, and
// kill_cr. With kill_cr only one carriage return is removed per line, including on an unended last
// line, as "a\r\r\n\r" giving "a\r" and an empty line shows.
TEST(LineReaderTest, LinesAndStatusWhateverTheChunkSize) {
  struct {
    std::string content;
    bool kill_cr;
    std::string expected;
  } cases[] = {
      {"", false, "open 0\n"},
      {"\n", false, "open 1\n|0\n"},
      {"\n\n", false, "open 1\n|1\n|0\n"},
      {"abc", false, "open 1\nabc|0\n"},
      {"abc\n", false, "open 1\nabc|0\n"},
      {"abc\ndefg", false, "open 1\nabc|1\ndefg|0\n"},
      {"abc\n\n", false, "open 1\nabc|1\n|0\n"},
      {"a\r\nbc\r\n", false, "open 1\na\r|1\nbc\r|0\n"},
      {"a\r\nbc\r\n", true, "open 1\na|1\nbc|0\n"},
      {"a\r\r\n\r", true, "open 1\na\r|1\n|0\n"},
      {"\r\n", true, "open 1\n|0\n"},
      {"x\rmid\n", true, "open 1\nx\rmid|0\n"},
      {"ab\r\r\r\ncd\r", true, "open 1\nab\r\r|1\ncd|0\n"},
      {"\r\r\rx\n\r\n", true, "open 1\n\r\r\rx|1\n|0\n"},
      {"0123456789abcdef\nz\n", false, "open 1\n0123456789abcdef|1\nz|0\n"},
  };
  TempDir t;
  const std::string path = t / "in.nws";
  for (const auto& c : cases) {
    WriteFile(path, c.content);
    // Small chunks put every line feed at a block boundary somewhere.
    for (int chunk : {2, 3, 4, 5, 7, 16, 17, 513, 2048}) {
      EXPECT_EQ(c.expected, Transcript(path, chunk, c.kill_cr))
          << "content \"" << c.content << "\" chunk " << chunk;
      // Lines read in bounded pieces or in runs come out the same.
      for (size_t piece :
           {size_t(1), size_t(2), size_t(3), size_t(5), size_t(4096), kRuns}) {
        EXPECT_EQ(c.expected, Transcript(path, chunk, c.kill_cr, 0, piece))
            << "content \"" << c.content << "\" chunk " << chunk << " piece "
            << piece;
      }
    }
    // With the default min_block, a buffer size of 2048 still fetches kReadBlockSize bytes at a
    // time, and the transcript must not change.
    EXPECT_EQ(c.expected, Transcript(path, 2048, c.kill_cr, kReadBlockSize))
        << c.content;
  }
}

// Counting the CR LF pairs ahead leaves the reading where it was, whatever
// the block size and however far ahead it looks.
TEST(LineReaderTest, CrLfPairsCountedAhead) {
  // The first line "ab\r\n" is 4 bytes, so the pairs are counted in content.substr(4).
  const std::string content = "ab\r\n\r\r\nx\ry\r\n\r\n\nz\r\nend";
  TempDir t;
  WriteFile(t / "in", content);
  for (int chunk : {2, 3, 5, 16, 2048}) {
    for (size_t span = 0; span <= content.size() + 2; ++span) {
      LineReader r;
      r.min_block = 0;
      int err = 0;
      ASSERT_TRUE(OpenLineReader(&r, t / "in", chunk, &err));
      std::string_view line;
      ASSERT_TRUE(ReadLine(&r, &line, &err));
      const std::string rest = content.substr(4);
      int64_t expected = 0;
      // A pair counts only when its line feed index is below the span; e.g. span 3 sees
      // rest[1]='\r', rest[2]='\n' and counts 1, while span 2 counts 0.
      for (size_t i = 1; i < std::min(span, rest.size()); ++i) {
        if (rest[i - 1] == '\r' && rest[i] == '\n') ++expected;
      }
      int64_t pairs = -1;
      ASSERT_TRUE(CountCrLfAhead(&r, int64_t(span), &pairs, &err));
      EXPECT_EQ(expected, pairs) << "chunk " << chunk << " span " << span;
      std::string after;
      while (r.status == 1) {
        ASSERT_TRUE(ReadLine(&r, &line, &err));
        after += std::string(line) + "\n";
      }
      // The test appends "\n" to the unended last line "end", and reading after the count must
      // resume exactly where it stopped.
      EXPECT_EQ("\r\r\nx\ry\r\n\r\n\nz\r\nend\n", after)
          << "chunk " << chunk << " span " << span;
    }
  }
}

TEST(LineReaderTest, LinesOfMegabytes) {
  TempDir t;
  // 3 MiB + 17 bytes exceeds both 4096 and kReadBlockSize, so each long line is assembled in the
  // carry across many blocks; a letter every 1000 bytes makes a misplaced join visible.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  for (size_t i = 0; i < big.size(); i += 1000) big[i] = char('a' + i % 26);
  WriteFile(t / "big", "s\n" + big + "\n" + big);
  for (size_t min_block : {size_t(0), kReadBlockSize}) {
    LineReader r;
    r.min_block = min_block;
    int err = 0;
    ASSERT_TRUE(OpenLineReader(&r, t / "big", 4096, &err));
    std::string_view line;
    ASSERT_TRUE(ReadLine(&r, &line, &err));
    EXPECT_EQ("s", line);
    ASSERT_TRUE(ReadLine(&r, &line, &err));
    EXPECT_TRUE(line == big);
    EXPECT_EQ(1, r.status);
    ASSERT_TRUE(ReadLine(&r, &line, &err));
    EXPECT_TRUE(line == big);
    EXPECT_EQ(0, r.status);
  }
}

TEST(LineReaderTest, ClassicCallShapeAndMisuseGuard) {
  TempDir t;
  WriteFile(t / "IN.NWS", "one\ntwo\n");
  LineReader r;
  int err = 0;
  // The file is written as IN.NWS and opened as in.nws; a status above 1 makes this the opening
  // call, with buffer size 2048.
  std::string line = t.path + "/in.nws";  // found without regard to case
  int status = 2048;
  ASSERT_TRUE(LineInput(&r, &line, &status, &err));
  EXPECT_EQ(1, status);
  EXPECT_EQ(t.path + "/in.nws", line);
  ASSERT_TRUE(LineInput(&r, &line, &status, &err));
  EXPECT_EQ("one", line);
  EXPECT_EQ(1, status);
  ASSERT_TRUE(LineInput(&r, &line, &status, &err));
  EXPECT_EQ("two", line);
  EXPECT_EQ(0, status);
  // After the last line, status 0 means the file has already been closed.
  EXPECT_FALSE(host::IsOpen(r.file));

  // Flushing first keeps earlier console output out of the capture.
  host::ConsoleFlush();
  testing::internal::CaptureStdout();
  // Statuses 0 and -1 both select the guard, which leaves line and status unchanged.
  for (int bad : {0, -1}) {
    status = bad;
    ASSERT_TRUE(LineInput(&r, &line, &status, &err));
    EXPECT_EQ(bad, status);
    EXPECT_EQ("two", line);
  }
  std::string_view view = "kept";
  ASSERT_TRUE(ReadLine(&r, &view, &err));
  EXPECT_EQ("kept", view);
  host::ConsoleFlush();
  const std::string guard = "\r\nInternal Error in subprogram LINPUT!\r\n";
  // Three guard messages are expected, two from LineInput and one from ReadLine, each an empty
  // line and the text, ended by CR LF.
  EXPECT_EQ(guard + guard + guard, testing::internal::GetCapturedStdout());
}

TEST(LineReaderTest, OpenFailures) {
  TempDir t;
  WriteFile(t / "plain", "x\n");
  struct {
    std::string path;
    int err;
  } cases[] = {
      {t / "missing.nws", host::kErrFileNotFound},
      {t / "plain/below.nws", host::kErrPathNotFound},
  };
  for (const auto& c : cases) {
    LineReader r;
    int err = 0;
    EXPECT_FALSE(OpenLineReader(&r, c.path, 2048, &err)) << c.path;
    EXPECT_EQ(c.err, err) << c.path;
    EXPECT_EQ(0, r.status) << c.path;
  }
}

// Reads allowed to succeed before the hook starts failing them.
int g_reads_before_failure = 0;

int FailReads(host::Op op, std::string_view) {
  if (op != host::Op::kRead) return 0;
  // Only reads are failed; the post-decrement lets exactly g_reads_before_failure reads pass.
  return g_reads_before_failure-- > 0 ? 0 : host::kErrDeviceIo;
}

TEST(LineReaderTest, ReadFailuresComeBackAsErrors) {
  TempDir t;
  WriteFile(t / "in", std::string(1000, 'a') + "\n" + std::string(10, 'b'));
  LineReader r;
  r.min_block = 0;
  int err = 0;
  host::SetFaultHook(FailReads);

  g_reads_before_failure = 0;  // the first block at the opening call
  EXPECT_FALSE(OpenLineReader(&r, t / "in", 600, &err));
  EXPECT_EQ(host::kErrDeviceIo, err);
  EXPECT_EQ(0, r.status);

  // With 600-byte blocks the 1001-byte first line needs a second block, which is the read that
  // fails.
  g_reads_before_failure = 1;  // the second block, inside the first line
  ASSERT_TRUE(OpenLineReader(&r, t / "in", 600, &err));
  std::string_view line;
  EXPECT_FALSE(ReadLine(&r, &line, &err));
  EXPECT_EQ(host::kErrDeviceIo, err);
  EXPECT_EQ(0, r.status);
  EXPECT_FALSE(host::IsOpen(r.file));
  // The hook is cleared so later tests read normally.
  host::SetFaultHook(nullptr);
}

}  // namespace
}  // namespace gw
