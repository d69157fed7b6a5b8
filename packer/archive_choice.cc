/*
 * Walks a node's archive names once: each one that opens adds its sequence number to the running
 * highest, an empty one is deleted, and a non-empty one becomes the choice, so the last such wins.
 * A waiting archive is returned as is; otherwise a new name is built one code past the highest.
 */
#include "packer/archive_choice.h"

#include "common/host.h"
#include "packer/packer_names.h"

namespace satchet {

std::string ChooseArchive(std::string_view outbound_dir, std::string_view base,
                          const std::vector<std::string>& archives) {
  int highest = 0;
  std::string chosen;
  bool waiting = false;
  for (const std::string& name : archives) {
    std::string path = std::string(outbound_dir) + name;
    host::File f;
    int err = 0;
    if (!host::Open(path, host::OpenMode::kRead, &f, &err)) continue;
    int s = ArchiveSequence(name);
    if (s > highest) highest = s;
    int64_t length = host::FileLength(&f);
    host::Close(&f, &err);
    if (length == 0) {
      host::DeleteFile(path, &err);
    } else {
      chosen = path;
      waiting = true;
    }
  }
  if (waiting) return chosen;
  int next = (highest + 1) % kSequenceCount;
  // highest starts at 0, so an empty list would give MO1 without this line; SU9 (69) plus one
  // wraps to MO0 through the modulo.
  if (archives.empty()) next = 0;
  return std::string(base) + "." + SequenceCode(next);
}

}  // namespace satchet
