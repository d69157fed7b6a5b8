// ferrit end to end: a configuration, a GateInfo file and two messages,
// exported as the program does it.  Every article in the batch must be
// exactly as long as its batch line says, and every message left in the
// areas must still hold its header.
//
// Input: configuration, 0xFF, GateInfo, 0xFF, message 2, 0xFF, message 3.
// The configuration is stripped of path separators and colons and the run
// takes place in the scratch directory, where the area directories a and b
// exist; the host fault hook refuses any path outside it.

#include <filesystem>
#include <memory>
#include <string>

#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/text.h"
#include "exporter/area_walk.h"
#include "exporter/exporter_config.h"
#include "exporter/exporter_config_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

// Every "#! rnews n" line is followed by exactly n bytes, then the next
// batch line or the end.
void CheckBatch(std::string_view batch) {
  while (!batch.empty()) {
    fuzz::FuzzCheck(batch.substr(0, 9) == "#! rnews ", "a batch line");
    const size_t lf = batch.find('\n');
    fuzz::FuzzCheck(lf != std::string_view::npos, "a batch line ends");
    const int32_t n = gw::ParseLong(batch.substr(9, lf - 9));
    fuzz::FuzzCheck(n > 0 && lf + 1 + size_t(n) <= batch.size(),
                    "an article as long as its batch line says");
    batch.remove_prefix(lf + 1 + size_t(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratch();
  for (const char* dir : {"a", "b"}) std::filesystem::create_directory(dir);
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 4);
  if (fields.size() > 1) fuzz::WriteScratch("a/GateInfo", fields[1]);
  if (fields.size() > 2) fuzz::WriteScratch("a/2.msg", fields[2]);
  if (fields.size() > 3) fuzz::WriteScratch("a/3.msg", fields[3]);

  gw::GatewayLog log;
  log.program_tag = "FERRIT";
  auto config = std::make_unique<ferrit::ExporterConfig>();
  gw::ConfigReader cfg;
  fuzz::OpenScratchConfig("Ferrit.Cfg", fields[0], &cfg);
  gw::Failure failure;
  const bool configured =
      ferrit::ReadExporterConfig(&cfg, {}, &log, config.get(), &failure);
  gw::CloseConfig(&cfg);
  std::string message;
  if (!configured || !ferrit::CompleteSettings(&config->settings, &message)) {
    return 0;
  }
  ferrit::SortTables(config.get());
  if (!gw::LogIsNull(log) && !fuzz::InsideScratch(log.log_name)) return 0;

  auto run = std::make_unique<ferrit::ExportRun>();
  run->config = config.get();
  run->log = &log;
  ferrit::RunAreas(run.get(), &failure);
  host::CloseAll();

  const ferrit::ExporterSettings& s = config->settings;
  // A log kept in the batch file itself (LOGFILE and OUTFILE naming one
  // file) mixes its records into the batch, as the sysop asked.
  host::FileStamp out_stamp, log_stamp;
  const bool log_in_batch = !gw::LogIsNull(log) &&
                            host::StampFile(s.out_file, &out_stamp) &&
                            host::StampFile(log.log_name, &log_stamp) &&
                            out_stamp.device == log_stamp.device &&
                            out_stamp.inode == log_stamp.inode;
  if (!s.ka9q && s.rnews_lines && !s.out_file.empty() && !log_in_batch &&
      host::FileSize(s.out_file) > 0) {
    CheckBatch(fuzz::ReadWhole(host::HostPath(s.out_file)));
  }
  for (const char* dir : {"a", "b"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 4 || name.substr(name.size() - 4) != ".msg") continue;
      if (name == "2.msg" || name == "3.msg") continue;  // as given
      fuzz::FuzzCheck(fuzz::ReadWhole(entry.path().string()).size() >= 190,
                      "a message written holds its header");
    }
  }
  return 0;
}
