/*
 * Gives the fuzz targets a private scratch directory and the helpers that work in it. ScratchDir
 * creates the directory on first use and registers its removal at exit, while WriteScratch,
 * ClearScratch and OpenScratchConfig all build on it. EnterScratch makes it the current directory
 * and installs ScratchOnly as the host fault hook, which relies on InsideScratch to refuse
 * absolute paths and ".." components. FuzzCheck aborts on a broken property, and SplitFields cuts
 * one input into several fields.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fuzz {

namespace {

// Never freed, so the path is still valid when RemoveScratch runs at exit.
std::string* scratch = nullptr;

void RemoveScratch() {
  if (scratch == nullptr) return;
  std::error_code ec;
  std::filesystem::remove_all(*scratch, ec);
}

}  // namespace

const std::string& ScratchDir() {
  if (scratch == nullptr) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
        "/gateway-fuzz-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the name of the directory
    // it created.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    scratch = new std::string(pattern + "/");
    std::atexit(RemoveScratch);
  }
  return *scratch;
}

std::string WriteScratch(std::string_view name, std::string_view bytes) {
  const std::string path = ScratchDir() + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FuzzCheck(static_cast<bool>(out), "scratch file written");
  // A scratch file is complete when it is handed over: dated back so that
  // the programs do not wait for it to settle as for a file still written.
  std::error_code ec;
  std::filesystem::last_write_time(
      path,
      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1),
      ec);
  return path;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void ClearScratch() {
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(ScratchDir(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

void FuzzCheck(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

std::vector<std::string_view> SplitFields(std::string_view data,
                                          size_t max_fields) {
  std::vector<std::string_view> fields;
  // The loop stops one short of max_fields so the last field keeps any further 0xFF bytes: with
  // max 3, a<FF>b<FF>c<FF>d gives a, b and c<FF>d. Missing fields are padded empty, so indexes up
  // to max_fields - 1 are always valid.
  while (fields.size() + 1 < max_fields) {
    const size_t cut = data.find('\xff');
    if (cut == std::string_view::npos) break;
    fields.push_back(data.substr(0, cut));
    data.remove_prefix(cut + 1);
  }
  fields.push_back(data);
  while (fields.size() < max_fields) fields.push_back({});
  return fields;
}

bool InsideScratch(std::string_view user_path) {
  const std::string path = host::HostPath(user_path);
  // An absolute path fails at once. Each slash-separated component is then compared with "..", and
  // when end is npos the length wraps so the last component is checked too: "x/../y" fails while
  // "x..y" passes.
  if (!path.empty() && path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    if (path.substr(start, end - start) == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

int ScratchOnly(host::Op, std::string_view path) {
  return InsideScratch(path) ? 0 : 70;
}

std::string WithoutPathBytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '/' && c != '\\' && c != ':') out += c;
  }
  return out;
}

void EnterScratch() {
  static const bool ready = [] {
    if (chdir(ScratchDir().c_str()) != 0) std::abort();
    host::SetFaultHook(ScratchOnly);
    return true;
  }();
  (void)ready;
  ClearScratch();
}

void OpenScratchConfig(std::string_view name, std::string_view text,
                       gw::ConfigReader* reader) {
  WriteScratch(name, WithoutPathBytes(text));
  int err = 0;
  FuzzCheck(gw::OpenConfig(name, reader, &err), "config opened");
}

}  // namespace fuzz
