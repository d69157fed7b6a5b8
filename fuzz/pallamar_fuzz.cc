// pallamar end to end: a configuration and two inbound batches, read,
// routed and written as the program does it; every outbound batch written
// must then parse strictly: each "#! rnews N" line (N a positive decimal
// number) is followed by exactly N bytes holding the article's end of
// headers, up to the next batch line or the end of the file.
//
// Input: configuration, 0xFF, first batch, 0xFF, second batch.  The
// configuration is stripped of path separators and colons and the run takes
// place in the scratch directory; a configuration that would still write
// outside it is not run, and the host fault hook refuses any other path.

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/news_batch.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"
#include "processor/inbound_file.h"
#include "processor/processor_config.h"

namespace {

// Checks one outbound batch as a strict reader would read it.
void CheckStrictBatch(std::string_view batch) {
  static const std::string_view kPrefix = "#! rnews ";
  while (!batch.empty()) {
    fuzz::FuzzCheck(batch.substr(0, kPrefix.size()) == kPrefix,
                    "an outbound article starts with its batch line");
    batch.remove_prefix(kPrefix.size());
    const size_t lf = batch.find('\n');
    fuzz::FuzzCheck(lf != std::string_view::npos && lf > 0 && lf <= 10,
                    "a batch line ends with a line feed after its length");
    int64_t n = 0;
    for (char c : batch.substr(0, lf)) {
      fuzz::FuzzCheck(gw::IsAsciiDigit(c), "the length is decimal digits");
      n = n * 10 + (c - '0');
    }
    fuzz::FuzzCheck(n > 0, "an outbound article has a positive length");
    batch.remove_prefix(lf + 1);
    fuzz::FuzzCheck(static_cast<int64_t>(batch.size()) >= n,
                    "an outbound article holds its announced bytes");
    const std::string_view article = batch.substr(0, n);
    fuzz::FuzzCheck(
        article[0] == '\n' || article.find("\n\n") != std::string_view::npos,
        "an outbound article has its end of headers");
    batch.remove_prefix(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratch();
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);

  gw::GatewayLog log;
  log.program_tag = "PALLAMAR";
  auto config = std::make_unique<pallamar::ProcessorConfig>();
  gw::ConfigReader cfg;
  fuzz::OpenScratchConfig("Pallamar.Cfg", fields[0], &cfg);
  gw::Failure config_failure;
  const bool configured =
      pallamar::ReadProcessorConfig(&cfg, &log, config.get(), &config_failure);
  gw::CloseConfig(&cfg);
  const pallamar::ProcessorSettings& s = config->settings;
  if (!configured || s.in_buffer < 2) return 0;
  for (const pallamar::DownlinkNode& node : config->nodes.nodes) {
    if (!fuzz::InsideScratch(node.output_path)) return 0;
  }

  auto reader = std::make_unique<gw::ArticleReader>();
  auto outbound = std::make_unique<pallamar::OutboundSet>();
  pallamar::InboundRun run;
  pallamar::PrepareRun(config.get(), &log, reader.get(), outbound.get(), &run);

  // Files the run writes that are not outbound batches.
  std::set<std::string> other = {host::HostPath("Pallamar.Cfg"),
                                 host::HostPath("news1.in"),
                                 host::HostPath("news2.in")};
  if (!gw::LogIsNull(log)) other.insert(host::HostPath(log.log_name));

  fuzz::WriteScratch("news1.in", fields[1]);
  fuzz::WriteScratch("news2.in", fields[2]);
  gw::Failure failure;
  if (pallamar::ProcessInboundFile(&run, "", "news1.in", &failure)) {
    pallamar::ProcessInboundFile(&run, "", "news2.in", &failure);
  }
  host::CloseAll();

  std::set<std::string> outputs;
  for (const pallamar::DownlinkNode& node : config->nodes.nodes) {
    // The system takes a name only up to a NUL, as DOS did.
    std::string path = host::HostPath(node.output_path);
    path.resize(std::min(path.size(), path.find('\0')));
    if (other.count(path) == 0) outputs.insert(path);
  }
  for (const std::string& path : outputs) {
    CheckStrictBatch(fuzz::ReadWhole(path));
  }
  return 0;
}
