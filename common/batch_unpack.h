// Compressed inbound batches, as Usenet peers send them and news servers'
// rnews unpack them: one line naming the compression, then the compressed
// batch.
//
//   "#! cunbatch" LF   compress (.Z) data     unpacked by gzip -d -c
//   "#! gunbatch" LF   gzip data              unpacked by gzip -d -c
//   "#! zunbatch" LF   gzip data              unpacked by gzip -d -c
//   "#! bunbatch" LF   bzip2 data             unpacked by bzip2 -d -c
//
// The line may end in CR LF, and blanks before its end are allowed.  The
// data after it must begin as compressed data does (1F 9D compress, 1F 8B
// gzip, "BZh" bzip2), which also chooses the unpacker: a batch that got the
// line but was never compressed is an ordinary batch (its first line is
// skipped like any line before the first batch line).  The unpacker is run
// directly, never through a shell, reading the file after that line and
// writing the unpacked batch into a new file beside it, named "." + the
// file's name + ".unpacked": hidden, so that no listing of inbound files
// takes it for a batch of its own.
#ifndef COMMON_BATCH_UNPACK_H_
#define COMMON_BATCH_UNPACK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct Unpacker {
  std::string program;  // "gzip" or "bzip2"
  std::vector<std::string> args;
  int64_t offset = 0;  // where the compressed data begins
};

// When `start` (the first bytes of a file, 64 or all of them) begins with
// the line of a compressed batch and compressed data, fills *unpacker and
// returns true.
bool CompressedBatchStart(std::string_view start, Unpacker* unpacker);

// The name of the unpacked file of `directory` + `name`.
std::string UnpackedName(std::string_view directory, std::string_view name);

// Unpacks `path` into `unpacked`.  False when the unpacker could not be
// run or did not end with exit status 0; *problem then tells what
// happened ("gzip ended with exit status 1", "gzip could not be run").
bool UnpackBatch(const Unpacker& unpacker, std::string_view path,
                 std::string_view unpacked, std::string* problem);

}  // namespace gw

#endif  // COMMON_BATCH_UNPACK_H_
