#include "processor/body_run.h"

#include <algorithm>
#include <cstring>

namespace pallamar {

namespace {

// The last line feed in [p, p + n), or nullptr.
const char* LastLineFeed(const char* p, size_t n) {
  return static_cast<const char*>(memrchr(p, '\n', n));
}

}  // namespace

bool NextBodyRun(gw::ArticleReader* r, std::string_view* run) {
  gw::LineReader& in = r->input;
  if (!r->in_article || !r->in_body || r->remaining <= 0 || in.status != 1 ||
      in.kill_cr || !in.carry.empty() || in.next >= in.used) {
    return false;
  }
  const char* start = in.buffer.data() + in.next;
  const size_t avail = in.used - in.next;
  const size_t window =
      std::min<size_t>(avail, static_cast<size_t>(r->remaining));
  const char* lf = LastLineFeed(start, window);
  // A line feed that is the block's last byte makes the line reader look at
  // the next block first; leave that line to it.
  if (lf != nullptr && static_cast<size_t>(lf - start) + 1 == avail) {
    lf = LastLineFeed(start, static_cast<size_t>(lf - start));
  }
  if (lf == nullptr) return false;
  const size_t n = static_cast<size_t>(lf - start) + 1;
  in.next += n;
  r->remaining -= static_cast<int32_t>(n);
  r->owed -= static_cast<int64_t>(n);
  if (r->remaining <= 0) r->in_article = false;
  *run = std::string_view(start, n);
  return true;
}

}  // namespace pallamar
