// quellin's Message-ID history.  Two properties, chosen by the first byte:
//   * any bytes as a HISTORY file: opening it fails cleanly or gives a
//     history that answers lookups and takes IDs;
//   * any sequence of lookups, additions, syncs and runs on later days: the
//     history answers as a plain map of ID to the last day it was added,
//     where an ID counts for the days kept.
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tosser/message_history.h"

namespace {

void AnyFile(std::string_view bytes) {
  const std::string path = fuzz::WriteScratch("history", bytes);
  quellin::MessageHistory h;
  int err = 0;
  std::string detail;
  if (!quellin::OpenHistory(path, 14, 20000, &h, &err, &detail)) {
    fuzz::FuzzCheck(err != 0, "a refusal has an error number");
    return;
  }
  bool found = false;
  if (quellin::InHistory(&h, "<a@b>", &found, &err)) {
    quellin::AddToHistory(&h, "<a@b>", &err);
    quellin::SyncHistory(&h, &err);
  }
  quellin::CloseHistory(&h);
}

void Operations(std::string_view ops) {
  fuzz::ClearScratch();
  const std::string path = fuzz::ScratchDir() + "ops";
  const int days = 1 + (ops.empty() ? 0 : static_cast<uint8_t>(ops[0]) % 30);
  int64_t today = 1000;
  std::map<std::string, int64_t> model;
  quellin::MessageHistory h;
  int err = 0;
  std::string detail;
  fuzz::FuzzCheck(quellin::OpenHistory(path, days, today, &h, &err, &detail),
                  "a new history opens");
  size_t i = 1;
  while (i + 1 < ops.size()) {
    const uint8_t op = static_cast<uint8_t>(ops[i]) % 4;
    const size_t n = static_cast<uint8_t>(ops[i + 1]) % 8;
    i += 2;
    const std::string id(ops.substr(i, n));
    i += n;
    switch (op) {
      case 0: {
        bool found = false;
        fuzz::FuzzCheck(quellin::InHistory(&h, id, &found, &err), "lookup");
        const auto it = model.find(id);
        fuzz::FuzzCheck(found == (it != model.end() &&
                                  it->second >= today - days),
                        "the history answers as the map");
        break;
      }
      case 1:
        fuzz::FuzzCheck(quellin::AddToHistory(&h, id, &err), "add");
        model[id] = today;
        break;
      case 2:
        fuzz::FuzzCheck(quellin::SyncHistory(&h, &err), "sync");
        break;
      case 3:
        quellin::CloseHistory(&h);
        today += static_cast<int64_t>(n) * 3;
        fuzz::FuzzCheck(
            quellin::OpenHistory(path, days, today, &h, &err, &detail),
            "a history opens again");
        break;
    }
  }
  quellin::CloseHistory(&h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  if ((data[0] & 1) != 0) {
    AnyFile(rest);
  } else {
    Operations(rest);
  }
  return 0;
}
