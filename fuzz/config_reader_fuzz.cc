// The configuration reader over any file: the lines read are the file's
// lines (LF or CR LF ends; a CR at the very end ends the last line), a return
// to a noted offset reads the same line again, and every line splits into
// keyword and value.
#include <string>
#include <vector>

#include "common/config_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> ModelLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const std::string path = fuzz::WriteScratch("config", bytes);
  gw::ConfigReader r;
  int err = 0;
  fuzz::FuzzCheck(gw::OpenConfig(path, &r, &err), "open");
  std::vector<std::string> lines;
  std::vector<int64_t> offsets;
  std::string line;
  for (;;) {
    offsets.push_back(gw::ConfigTell(r));
    if (!gw::NextConfigLine(&r, &line, &err)) break;
    lines.push_back(line);
    std::string keyword, value;
    if (gw::SplitConfigLine(line, &keyword, &value)) {
      fuzz::FuzzCheck(keyword.find(' ') == std::string::npos,
                      "keyword holds no space");
      gw::ConfigText(value);
      gw::ConfigNumber(value);
    }
    gw::IsBlockEnd(line);
  }
  fuzz::FuzzCheck(err == 0, "read to the end");
  fuzz::FuzzCheck(lines == ModelLines(bytes), "lines are the file's lines");
  if (!lines.empty()) {
    const size_t back = lines.size() / 2;
    fuzz::FuzzCheck(gw::ConfigSeek(&r, offsets[back], &err), "seek");
    fuzz::FuzzCheck(gw::NextConfigLine(&r, &line, &err) && line == lines[back],
                    "the line at a noted offset");
  }
  gw::CloseConfig(&r);
  return 0;
}
