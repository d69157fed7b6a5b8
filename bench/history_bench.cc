// Fills a Message-ID history (tosser/message_history.h) with N IDs, as
// quellin commits them (one commit per ID, a sync every so many), and looks
// each of them up again, for bench/quellin_bench.sh to measure the time and
// the peak memory of a history of a million IDs.
//
// usage: history_bench <history file> <ids> [first id number]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tosser/message_history.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: history_bench <history file> <ids> [first]\n");
    return 2;
  }
  const long ids = std::atol(argv[2]);
  const long first = argc > 3 ? std::atol(argv[3]) : 0;
  quellin::MessageHistory h;
  int err = 0;
  std::string detail;
  const int64_t today = quellin::DayOf(std::time(nullptr));
  if (!quellin::OpenHistory(argv[1], 14, today, &h, &err, &detail)) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], detail.c_str());
    return 1;
  }
  auto id = [](long n) {
    return "<" + std::to_string(n * 2654435761UL % 1000000007UL) + "." +
           std::to_string(n) + "@bench.example.org>";
  };
  for (long n = first; n < first + ids; ++n) {
    bool found = false;
    if (!quellin::InHistory(&h, id(n), &found, &err) ||
        !quellin::AddToHistory(&h, id(n), &err) ||
        (quellin::HistoryWantsSync(h) && !quellin::SyncHistory(&h, &err))) {
      std::fprintf(stderr, "history failed: %d\n", err);
      return 1;
    }
  }
  long missing = 0;
  for (long n = first; n < first + ids; ++n) {
    bool found = false;
    if (!quellin::InHistory(&h, id(n), &found, &err)) return 1;
    if (!found) ++missing;
  }
  if (!quellin::SyncHistory(&h, &err)) return 1;
  quellin::CloseHistory(&h);
  if (missing != 0) {
    std::fprintf(stderr, "%ld IDs missing\n", missing);
    return 1;
  }
  return 0;
}
