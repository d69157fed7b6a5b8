// The line reader: the lines read one by one, in pieces, in runs and through
// the classic call are the same; (without KILLCR) they are the file split at
// its line feeds, and with it the carriage returns removed are counted.
#include <string>
#include <vector>

#include "common/line_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Setup {
  bool kill_cr;
  int buffer_size;
  size_t piece_max;
};

// Opens `path` with blocks of exactly the setup's buffer size.
void Open(const std::string& path, const Setup& s, gw::LineReader* r) {
  r->kill_cr = s.kill_cr;
  r->min_block = 0;
  int err = 0;
  fuzz::FuzzCheck(gw::OpenLineReader(r, path, s.buffer_size, &err), "open");
}

std::vector<std::string> ByLine(const std::string& path, const Setup& s) {
  gw::LineReader r;
  Open(path, s, &r);
  int err = 0;
  std::vector<std::string> lines;
  while (r.status == 1) {
    std::string_view line;
    fuzz::FuzzCheck(gw::ReadLine(&r, &line, &err), "ReadLine");
    fuzz::FuzzCheck(line.data()[line.size()] == '\n', "line feed after line");
    lines.emplace_back(line);
  }
  fuzz::FuzzCheck(gw::BytesLeft(r) == 0, "nothing left at the end");
  return lines;
}

std::vector<std::string> ByPiece(const std::string& path, const Setup& s) {
  gw::LineReader r;
  Open(path, s, &r);
  int err = 0;
  std::vector<std::string> lines;
  std::string line;
  while (r.status == 1) {
    std::string_view piece;
    bool line_end = false;
    fuzz::FuzzCheck(gw::ReadPiece(&r, s.piece_max, &piece, &line_end, &err),
                    "ReadPiece");
    fuzz::FuzzCheck(piece.size() <= s.piece_max, "piece within its bound");
    fuzz::FuzzCheck(line_end || !piece.empty(), "unfinished piece not empty");
    line.append(piece);
    if (line_end) {
      lines.push_back(line);
      line.clear();
    }
  }
  fuzz::FuzzCheck(line.empty(), "last line finished");
  return lines;
}

std::vector<std::string> SplitAtLineFeeds(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(bytes);
      break;
    }
    lines.emplace_back(bytes.substr(0, lf));
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

// Runs of lines where the block holds them, single lines otherwise; the
// bytes handed out and the carriage returns removed make up the file.
std::vector<std::string> ByRuns(const std::string& path, const Setup& s,
                                size_t file_size) {
  gw::LineReader r;
  Open(path, s, &r);
  int err = 0;
  std::vector<std::string> lines;
  size_t handed = 0;  // a last line without a line feed counts one more
  while (r.status == 1) {
    std::string_view run;
    if (gw::TakeLines(&r, int64_t(s.piece_max), &run)) {
      fuzz::FuzzCheck(!run.empty() && run.back() == '\n', "run of lines");
      handed += run.size();
      run.remove_suffix(1);
      for (const std::string& l : SplitAtLineFeeds(run)) lines.push_back(l);
      if (run.empty() || run.back() == '\n') lines.emplace_back();
      continue;
    }
    std::string_view line;
    fuzz::FuzzCheck(gw::ReadLine(&r, &line, &err), "ReadLine");
    lines.emplace_back(line);
    handed += line.size() + 1;
  }
  fuzz::FuzzCheck(handed + size_t(r.dropped_crs) == file_size ||
                      handed + size_t(r.dropped_crs) == file_size + 1,
                  "lines, line feeds and removed CRs make up the file");
  return lines;
}

std::vector<std::string> ByLineInput(const std::string& path, const Setup& s) {
  gw::LineReader r;
  r.kill_cr = s.kill_cr;
  r.min_block = 0;
  int err = 0;
  std::vector<std::string> lines;
  std::string line = path;
  int status = s.buffer_size;
  fuzz::FuzzCheck(gw::LineInput(&r, &line, &status, &err), "LineInput open");
  while (status == 1) {
    fuzz::FuzzCheck(gw::LineInput(&r, &line, &status, &err), "LineInput");
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const Setup s{(data[0] & 1) != 0, 2 + data[1], 2 + size_t{data[2]} % 64};
  const std::string_view bytes = fuzz::AsText(data + 3, size - 3);
  const std::string path = fuzz::WriteScratch("lines", bytes);

  const std::vector<std::string> lines = ByLine(path, s);
  fuzz::FuzzCheck(ByPiece(path, s) == lines, "pieces join to the lines");
  fuzz::FuzzCheck(ByLineInput(path, s) == lines, "classic call, same lines");
  fuzz::FuzzCheck(ByRuns(path, s, bytes.size()) == lines, "runs, same lines");
  if (!s.kill_cr) {
    fuzz::FuzzCheck(lines == SplitAtLineFeeds(bytes),
                    "lines are the file split at line feeds");
  }
  return 0;
}
