#include "common/batch_tail.h"

#include <algorithm>
#include <vector>

#include "common/host.h"
#include "common/news_batch.h"
#include "common/text.h"

namespace gw {

namespace {

// Longest batch line read: the prefix, ten digits and the line feed.
constexpr size_t kLongestBatchLine = kBatchLinePrefix.size() + 10 + 1;
constexpr size_t kBlock = 64 * 1024;

// Reads `n` bytes at `offset` (fewer at the end of the file) into *out.
bool ReadAt(host::File* f, int64_t offset, size_t n, std::string* out,
            int* err) {
  out->resize(n);
  if (!host::Seek(f, offset, err)) return false;
  size_t have = 0;
  while (have < n) {
    size_t got = 0;
    if (!host::Read(f, out->data() + have, n - have, &got, err)) return false;
    if (got == 0) break;
    have += got;
  }
  out->resize(have);
  return true;
}

// The length of the file without the NUL bytes it ends with.
bool EndWithoutNuls(host::File* f, int64_t length, int64_t* end, int* err) {
  std::string block;
  *end = length;
  while (*end > 0) {
    const int64_t start = std::max<int64_t>(0, *end - int64_t(kBlock));
    if (!ReadAt(f, start, size_t(*end - start), &block, err)) return false;
    const size_t last = block.find_last_not_of('\0');
    if (last != std::string::npos) {
      *end = start + int64_t(last) + 1;
      return true;
    }
    *end = start;
  }
  return true;
}

// What stands at an article boundary.
enum class AtBoundary { kArticle, kCutLine, kOther };

// Reads the batch line in `bytes` (what the file holds from the boundary
// on, up to kLongestBatchLine bytes): its length with its line feed in
// *line_length and the announced count in *count.
AtBoundary ReadBatchLine(std::string_view bytes, bool at_end,
                         int64_t* line_length, int64_t* count) {
  const size_t prefix = kBatchLinePrefix.size();
  const size_t head = std::min(bytes.size(), prefix);
  if (!StartsWithIgnoreCase(kBatchLinePrefix, bytes.substr(0, head))) {
    return AtBoundary::kOther;
  }
  size_t i = head;
  while (i < bytes.size() && IsAsciiDigit(bytes[i])) ++i;
  if (i == bytes.size()) {
    // The line is cut off by the end of the file.
    return at_end ? AtBoundary::kCutLine : AtBoundary::kOther;
  }
  if (bytes[i] != '\n' || i == prefix) return AtBoundary::kOther;
  *count = 0;
  for (size_t k = prefix; k < i; ++k) *count = *count * 10 + (bytes[k] - '0');
  *line_length = int64_t(i) + 1;
  return AtBoundary::kArticle;
}

}  // namespace

bool FindBatchEnd(std::string_view path, int64_t* keep, int64_t* length,
                  int* err) {
  *keep = 0;
  *length = 0;
  *err = 0;
  if (!host::IsRegularFile(path)) return true;
  host::File f;
  if (!host::Open(path, host::OpenMode::kRead, &f, err)) return false;
  *length = host::FileLength(&f);
  if (*length < 0) {
    *err = host::kErrDeviceIo;
    return false;
  }
  *keep = *length;
  int64_t end = 0;
  if (!EndWithoutNuls(&f, *length, &end, err)) return false;
  std::string bytes;
  int64_t at = 0;
  while (at < end) {
    const size_t want =
        size_t(std::min<int64_t>(int64_t(kLongestBatchLine), end - at));
    if (!ReadAt(&f, at, want, &bytes, err)) return false;
    int64_t line_length = 0;
    int64_t count = 0;
    const AtBoundary found = ReadBatchLine(
        bytes, at + int64_t(bytes.size()) >= end, &line_length, &count);
    if (found == AtBoundary::kOther) return true;  // not judged
    if (found == AtBoundary::kCutLine || at + line_length + count > end) break;
    at += line_length + count;
  }
  *keep = at;
  return true;
}

bool EndBatchOnArticle(std::string_view path, int64_t* removed, int* err) {
  *removed = 0;
  int64_t keep = 0;
  int64_t length = 0;
  if (!FindBatchEnd(path, &keep, &length, err)) return false;
  if (keep >= length) return true;
  host::File f;
  if (!host::Open(path, host::OpenMode::kReadWrite, &f, err) ||
      !host::Truncate(&f, keep, err) || !host::Close(&f, err)) {
    return false;
  }
  *removed = length - keep;
  return true;
}

std::string BatchTailMessage(std::string_view path, int64_t removed) {
  return "Removed " + DecimalText(removed) +
         " bytes after the last complete article of " + std::string(path);
}

}  // namespace gw
