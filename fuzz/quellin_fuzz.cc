// quellin end to end: a configuration and one inbound file, read and tossed
// as the program does it; every message written must then be a stored
// message whose text holds no NUL and no control-A but in the kludge lines
// at its top, so no text from outside can become control information.
//
// Input: configuration, 0xFF, inbound file.  The configuration is stripped
// of path separators and colons and the run takes place in the scratch
// directory, where the area directories a, b, net and bad exist; the host
// fault hook refuses any path outside it.

#include <filesystem>
#include <memory>
#include <string>

#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/news_batch.h"
#include "fuzz/fuzz_support.h"
#include "tosser/config_file.h"
#include "tosser/inbound_file.h"

namespace {

void CheckMessage(std::string_view message) {
  fuzz::FuzzCheck(message.size() >= 190, "a message holds its header");
  std::string_view text = message.substr(190);
  fuzz::FuzzCheck(text.find('\0') == std::string_view::npos,
                  "no NUL in the message text");
  while (!text.empty() && text[0] == '\x01') {
    const size_t cr = text.find('\r');
    fuzz::FuzzCheck(cr != std::string_view::npos, "a kludge line ends");
    text.remove_prefix(cr + 1);
  }
  fuzz::FuzzCheck(text.find('\x01') == std::string_view::npos,
                  "no control-A below the kludge lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratch();
  for (const char* dir : {"a", "b", "net", "bad"}) {
    std::filesystem::create_directory(dir);
  }
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 2);

  gw::GatewayLog log;
  log.program_tag = "QUELLIN";
  auto config = std::make_unique<quellin::TosserConfig>();
  gw::ConfigReader cfg;
  fuzz::OpenScratchConfig("Quellin.Cfg", fields[0], &cfg);
  gw::Failure failure;
  const bool configured =
      quellin::ReadTosserConfig(&cfg, &log, config.get(), &failure);
  gw::CloseConfig(&cfg);
  if (!configured) return 0;
  // The KLUDGE lines are the sysop's own and may hold anything.
  config->settings.kludges.clear();
  for (const quellin::TossAreaEntry& e : config->areas.entries) {
    if (!fuzz::InsideScratch(e.directory)) return 0;
  }
  if (!gw::LogIsNull(log) && !fuzz::InsideScratch(log.log_name)) return 0;

  auto reader = std::make_unique<gw::ArticleReader>();
  auto messages = std::make_unique<quellin::MessageSet>();
  auto run = std::make_unique<quellin::TossRun>();
  quellin::PrepareRun(config.get(), &log, reader.get(), messages.get(),
                      run.get());
  fuzz::WriteScratch("news.in", fields[1]);
  gw::Failure toss_failure;
  quellin::TossFile(run.get(), "", "news.in", &toss_failure);
  host::CloseAll();

  for (const char* dir : {"a", "b", "net", "bad"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name == "1.msg") continue;  // the high-water mark
      CheckMessage(fuzz::ReadWhole(entry.path().string()));
    }
  }
  return 0;
}
