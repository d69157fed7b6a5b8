/*
 * Turns the typed command line, the -F list file and the settings read from the configuration into
 * the run's finished ExporterConfig, and sorts and searches its two tables. CompleteSettings runs
 * once after reading and rebuilds every derived text from scratch. SortTables must run before
 * FindArea or FindSignature, because both search with the key functions used to sort.
 */
#include "exporter/exporter_config.h"

#include "common/charset.h"
#include "common/command_line.h"
#include "common/config_reader.h"
#include "common/host.h"
#include "common/name_table.h"
#include "common/text.h"

namespace ferrit {

namespace {

// Sorting and searching use the same key functions, so the binary search always follows the order
// GapSort made.
std::string_view AreaName(const AreaEntry& e) { return e.newsgroup; }
std::string_view SignatureKey(const SignatureEntry& e) { return e.key; }

}  // namespace

void ApplyCommandLine(std::string_view command_tail, ExporterSettings* s) {
  const gw::CommandWords words = gw::SplitCommandLine(command_tail);
  // With no file name the default Ferrit.Cfg stays.
  if (!words.file_name.empty()) s->config_name = words.file_name;
  if (const std::string* list = gw::SwitchWord(words, 'F')) {
    // The first two characters of the switch word are dropped, so "-FLIST.TXT" gives "LIST.TXT".
    s->list_file = list->substr(2);
  }
}

ListFileResult ReadListFile(std::string_view path,
                            std::vector<std::string>* names, int* err) {
  names->clear();
  // A missing file is told apart from one that exists but cannot be opened; *err is set only in
  // that second case.
  if (host::FileMissing(path)) return ListFileResult::kMissing;
  gw::ConfigReader reader;
  if (!gw::OpenConfig(path, &reader, err)) return ListFileResult::kOpenFailed;
  std::string line;
  int read_err = 0;
  // A read error only ends the loop, so the result is still kRead with the lines read so far.
  while (gw::NextConfigLine(&reader, &line, &read_err)) {
    names->push_back(gw::LowerCase(gw::Trim(line)));
  }
  gw::CloseConfig(&reader);
  return ListFileResult::kRead;
}

bool CompleteSettings(ExporterSettings* s, std::string* message) {
  // The KA9Q check comes first, so when both fail the KA9Q message is the one reported.
  if (s->ka9q && (s->ka9q_mail_host.empty() || s->ka9q_news_address.empty())) {
    *message = "KA9Q Mail or News address not defined";
    return false;
  }
  if (s->site_name.empty()) {
    *message = "Alias not found in config file " + s->config_name;
    return false;
  }
  // The defaults are taken only here, after reading, so FROMALIAS or MSGIDALIAS anywhere in the
  // file wins over the site name.
  if (s->from_host.empty()) s->from_host = s->site_name;
  if (s->message_id_host.empty()) s->message_id_host = s->site_name;
  s->sender_line.clear();
  if (s->sender) {
    s->sender_line = "Sender: Pallamar@" + s->from_host + " (" +
                     std::string(kProgramName) + ")";
  }
  std::string& value = s->path_value;
  s->path_line.clear();
  // Worked cases: "" gives the fixed "Path: site"; "!" empties the value (user only); "!!" becomes
  // the site name, prefixed; "gate!" becomes "gate", prefixed; "a!b" gives the fixed "Path: a!b".
  if (value.empty()) {
    s->path_line = "Path: " + s->site_name;
    s->path_mode = kPathFixed;
  } else if (value == "!") {
    value.clear();
    s->path_mode = kPathUserOnly;
  } else if (value == "!!") {
    value = s->site_name;
    s->path_mode = kPathPrefixed;
  } else if (value.back() == '!') {
    value.pop_back();
    s->path_mode = kPathPrefixed;
  } else {
    s->path_line = "Path: " + value;
    s->path_mode = kPathFixed;
  }
  s->relay_line.clear();
  if (s->use_relay) {
    s->relay_line = "Relay-Version: " + std::string(kBanner) + "; site " +
                    s->site_name + "\n";
  }
  // A host "bbs" gives "@bbs>".
  s->message_id_suffix = "@" + s->message_id_host + ">";
  return true;
}

void SortTables(ExporterConfig* config) {
  if (const gw::BoardCharset* set = config->settings.charset) {
    // A user's name goes out in the ASCII address form of its
    // transliteration: so is it looked up.
    for (SignatureEntry& e : config->signatures) {
      // Each key is decoded from the board set to UTF-8, reduced to ASCII and lower-cased before
      // sorting, so it matches the address form of an author's name.
      e.key = gw::LowerCase(
          gw::AsciiForm(gw::DecodeToUtf8(e.key, set->iconv_name)));
    }
  }
  gw::GapSort(config->areas.data(), config->areas.size(), AreaName);
  gw::GapSort(config->signatures.data(), config->signatures.size(),
              SignatureKey);
}

int FindArea(const std::vector<AreaEntry>& areas, std::string_view name) {
  return static_cast<int>(
      gw::FindName(areas.data(), areas.size(), name, AreaName));
}

int FindSignature(const std::vector<SignatureEntry>& signatures,
                  std::string_view key) {
  return static_cast<int>(
      gw::FindName(signatures.data(), signatures.size(), key, SignatureKey));
}

}  // namespace ferrit
