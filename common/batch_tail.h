// The tail of an outbound rnews batch, made whole before a run appends to
// it.
//
// A program killed while it appends an article (the OOM killer, a
// shutdown, a time limit), a full disk, or a power cut that leaves the
// file's last block unwritten (read back as NUL bytes) can leave a batch
// that ends inside an article.  Whatever is appended behind it would be
// read as the rest of that article, and the news server stops at the cut.
// Before the first article of a run goes into an existing batch, the batch
// is cut back to the end of its last complete article:
//
//   "#! rnews " <n> LF <n bytes>   complete articles, kept
//   "#! rnews " <n> LF <fewer>     a cut article: removed
//   "#! rn"                        a cut batch line: removed
//   NUL ...                        NUL bytes at the end: removed
//
// NUL bytes at the very end are never data (every article ends with a line
// feed), so the file is taken to end where they begin; an article whose
// count runs past that point is cut.  Batch lines are read exactly as the
// programs write them: "#! rnews " (any case), decimal digits, LF.  A file
// that holds anything else at an article boundary (a "#! cunbatch" line, a
// batch written by other software, articles without batch lines) is not
// judged and stays as it is.  The articles' own bytes are not read: one
// read per article finds the next boundary.
#ifndef COMMON_BATCH_TAIL_H_
#define COMMON_BATCH_TAIL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Where the batch at `path` should end: *keep receives the length of its
// complete articles, or its whole length when there is nothing to remove or
// it is not a batch that can be judged (a missing file, the null device and
// other special files have nothing to remove).  False with *err when it
// cannot be read.
bool FindBatchEnd(std::string_view path, int64_t* keep, int64_t* length,
                  int* err);

// Cuts the batch at `path` back to the end of its last complete article.
// *removed receives the bytes removed (0 when nothing was).  False with
// *err when the batch cannot be read or cut.
bool EndBatchOnArticle(std::string_view path, int64_t* removed, int* err);

// The "!" record of a batch that was cut back.
std::string BatchTailMessage(std::string_view path, int64_t removed);

}  // namespace gw

#endif  // COMMON_BATCH_TAIL_H_
