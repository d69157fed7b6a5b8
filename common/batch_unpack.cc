/*
 * Recognizes a compressed inbound batch by its first line and the bytes that follow it. It also
 * names the hidden file the batch is unpacked into, and runs the unpacker through host::RunFilter
 * from the offset after that line. CompressedBatchStart fills the Unpacker that UnpackBatch is
 * later given.
 */
#include "common/batch_unpack.h"

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/text.h"

namespace gw {

bool CompressedBatchStart(std::string_view start, Unpacker* unpacker) {
  const size_t lf = start.find('\n');
  if (lf == std::string_view::npos) return false;
  // Trailing CR, blanks and tabs are dropped, so "#! zunbatch \r\n" compares as "#! zunbatch".
  size_t end = lf;
  while (end > 0 && (start[end - 1] == '\r' || start[end - 1] == ' ' ||
                     start[end - 1] == '\t')) {
    --end;
  }
  const std::string_view line = start.substr(0, end);
  if (line != "#! cunbatch" && line != "#! gunbatch" && line != "#! zunbatch" &&
      line != "#! bunbatch") {
    return false;
  }
  // The data tells the compression; a batch whose line was added but that
  // was never compressed is read as it is.
  const std::string_view data = start.substr(lf + 1);
  // Both compress and gzip data go to gzip, whose -d also reads compress data. The line's own word
  // does not choose the program.
  if (data.starts_with("\x1f\x9d") || data.starts_with("\x1f\x8b")) {
    unpacker->program = "gzip";
  } else if (data.starts_with("BZh")) {
    unpacker->program = "bzip2";
  } else {
    return false;
  }
  unpacker->args = {"-d", "-c"};
  // The offset skips the whole line with its LF: 12 for "#! cunbatch\n".
  unpacker->offset = int64_t(lf + 1);
  return true;
}

std::string UnpackedName(std::string_view directory, std::string_view name) {
  return std::string(directory) + "." + std::string(name) + ".unpacked";
}

bool UnpackBatch(const Unpacker& unpacker, std::string_view path,
                 std::string_view unpacked, std::string* problem) {
  int status = 0;
  int err = 0;
  if (!host::RunFilter(unpacker.program, unpacker.args, path, unpacker.offset,
                       unpacked, &status, &err)) {
    *problem = ErrMessage(err, "Can't unpack into " + std::string(unpacked));
    return false;
  }
  // A negative status means the program never ran; a positive one is its exit status.
  if (status == 0) return true;
  *problem = status < 0 ? unpacker.program + " could not be run"
                        : unpacker.program + " ended with exit status " +
                              DecimalText(status);
  return false;
}

}  // namespace gw
