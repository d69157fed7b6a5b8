// The batch tail: what is kept is a prefix of the file; when anything is
// removed, the prefix is a run of complete articles with exact batch lines
// and no NUL tail; a second look removes nothing.
#include <string>

#include "common/batch_tail.h"
#include "common/text.h"
#include "fuzz/fuzz_support.h"

namespace {

// True when `bytes` is a run of complete articles, each "#! rnews " (any
// case), digits, LF and exactly that many bytes.
bool StrictBatch(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (!gw::StartsWithIgnoreCase(std::string_view(bytes).substr(at),
                                  "#! rnews ")) {
      return false;
    }
    size_t i = at + 9;
    size_t count = 0;
    while (i < bytes.size() && gw::IsAsciiDigit(bytes[i])) {
      count = count * 10 + size_t(bytes[i] - '0');
      if (count > bytes.size()) return false;
      ++i;
    }
    if (i == at + 9 || i >= bytes.size() || bytes[i] != '\n') return false;
    at = i + 1 + count;
  }
  return at == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(fuzz::AsText(data, size));
  const std::string path = fuzz::WriteScratch("batch", input);
  int64_t removed = 0;
  int err = 0;
  fuzz::FuzzCheck(gw::EndBatchOnArticle(path, &removed, &err), "readable");
  const std::string kept = fuzz::ReadWhole(path);
  fuzz::FuzzCheck(removed == int64_t(input.size() - kept.size()),
                  "removed counts the bytes");
  fuzz::FuzzCheck(input.compare(0, kept.size(), kept) == 0, "a prefix kept");
  if (removed > 0) {
    fuzz::FuzzCheck(StrictBatch(kept), "complete articles kept");
    fuzz::FuzzCheck(kept.empty() || kept.back() != '\0', "no NUL tail");
  }
  fuzz::FuzzCheck(gw::EndBatchOnArticle(path, &removed, &err) && removed == 0,
                  "nothing more to remove");
  return 0;
}
