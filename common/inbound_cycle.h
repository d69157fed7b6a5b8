// The life of one inbound file of the news programs (pallamar, quellin),
// from the wait for its writer to its deletion.  The program brings only its
// article handling; the steps around it are the same for every program:
//
//   1. Settle: a file still being written is left for the next run
//      ("File x is still being written - left for the next run", flag "+";
//      common/inbound_guard.h).
//   2. Open it with the article reader.  An empty file is reported ("File x
//      was apparently empty") and goes straight to step 6.  A compressed
//      batch (common/batch_unpack.h) is unpacked first into a file beside
//      it, and its articles are read from there; when the unpacker fails,
//      the file is reported ("File x could not be unpacked: gzip ended with
//      exit status 1 - file kept") and kept with the input exit code.  The
//      unpacked file is removed when the file is done with.
//   3. "Processing inbound file: " + path: on the console when verbose, in
//      the log with flag ":" when the program asks for it.
//   4. Every event of the reader goes to the program's article handler, the
//      end of the file included.  An article that ends short of its count
//      at the end of the file is reported ("ERROR in format of file: x")
//      before the handler hears of the end; mail always runs to the end and
//      is not.  When the reader fails, the program's abandon hook undoes or
//      completes what was begun, and the run ends.
//   5. A file in which no article was met is reported with the program's
//      text ("... found in x - file kept") and kept: it may be mail waiting
//      for a netmail area, anything but news as it stands.
//   6. The program's sync has what was written from the file put on the
//      disk.  A file the handler asked to keep (KeepFile) stays now.
//   7. A file that changed while it was read is reported and kept: what it
//      holds now has not all been handled.
//   8. It is deleted ("Deleting inbound file: " + path when verbose).  A
//      delete that fails is reported with "!"; the file was handled in
//      full, so the batch job is told through the exit code, and the run
//      goes on.
// The program's after_file hook ends every file whose articles were
// handled, deleted or kept.
//
// The cycle sets no exit code itself: it tells the program how the file
// ended and the exit code the run takes for it.
#ifndef COMMON_INBOUND_CYCLE_H_
#define COMMON_INBOUND_CYCLE_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/news_batch.h"

namespace gw {

// The article handler's word that the file must stay: an article of it was
// neither written nor deliberately discarded.  The run takes `exit_code`.
struct KeepFile {
  bool keep = false;
  int exit_code = 0;
};

// One program's setting of the cycle, fixed for the run.
struct InboundCycle {
  GatewayLog* log = nullptr;
  ArticleReader* reader = nullptr;  // wired with WireArticleReader
  int in_buffer = 2048;             // INBUFFER
  bool verbose = true;
  bool log_processing = true;  // "Processing inbound file" goes to the log
  std::string no_article;      // "No news batch found in "
  // The exit code of a file that cannot be opened, read or deleted.
  int input_exit_code = 0;

  // Each event of the reader, in order, the end of the file included.  A
  // false return ends the run with *failure; the handler has then undone
  // what it began.
  std::function<bool(const BatchEvent&, KeepFile*, Failure*)> on_event;
  // The reader failed in the middle of the file.
  std::function<void()> abandon;
  // Has what was written from the file put on the disk.
  std::function<bool(Failure*)> sync;
  // After a file whose articles were handled, deleted or kept.
  std::function<void()> after_file;
};

enum class InboundEnd {
  kDeleted,     // handled in full and deleted
  kNotDeleted,  // handled in full; the delete failed (reported)
  kLeft,        // still being written: left for the next run
  kKept,        // reported and kept
};

struct InboundResult {
  InboundEnd end = InboundEnd::kDeleted;
  int exit_code = 0;  // the exit code the file gives the run, 0 for none
};

// Handles `directory` + `name` through the steps above.  Returns false with
// *failure filled when the run must end; the file then stays.
bool HandleInboundFile(const InboundCycle& cycle, const std::string& directory,
                       const std::string& name, InboundResult* result,
                       Failure* failure);

// The reader's settings for a run: where its warnings go, KILLCR,
// HEADERLINES and the mail pattern ("" when no file is read as mail).  Body
// lines may come in runs of whole lines: the programs only pass them on.
void WireArticleReader(ArticleReader* reader, GatewayLog* log, bool kill_cr,
                       int header_lines, std::string_view mail_pattern);

}  // namespace gw

#endif  // COMMON_INBOUND_CYCLE_H_
