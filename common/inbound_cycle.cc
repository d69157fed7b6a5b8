#include "common/inbound_cycle.h"

#include <algorithm>

#include "common/batch_unpack.h"
#include "common/host.h"
#include "common/inbound_guard.h"

namespace gw {

namespace {

// Step 4: every event of the reader to the handler; *articles counts the
// articles met.
bool HandleArticles(const InboundCycle& c, KeepFile* keep, int64_t* articles,
                    Failure* failure) {
  ArticleReader* r = c.reader;
  BatchEvent event;
  std::string err;
  bool mail = false;
  for (;;) {
    if (!NextEvent(r, &event, &err)) {
      if (c.abandon) c.abandon();
      return Fail(failure, c.input_exit_code, err);
    }
    if (event.kind == BatchEventKind::kStartOfArticle) {
      ++*articles;
      mail = event.mail;
    }
    const bool end = event.kind == BatchEventKind::kEndOfBatch;
    if (end && event.cut_short && !mail) {
      ++r->format_errors;
      host::ConsoleLine();
      ReportError(c.log, "ERROR in format of file: " + r->file_name);
    }
    if (!c.on_event(event, keep, failure)) return false;
    if (end) return true;
  }
}

// A file whose articles were handled stays.
bool Kept(const InboundCycle& c, InboundResult* result, int exit_code) {
  result->end = InboundEnd::kKept;
  result->exit_code = exit_code;
  if (c.after_file) c.after_file();
  return true;
}

// True when the file the reader has just opened is a compressed batch.
bool OpenedCompressed(const ArticleReader& r, Unpacker* unpacker) {
  const LineReader& in = r.input;
  if (in.status != 1) return false;
  const size_t n = std::min<size_t>(in.used, 64);
  return CompressedBatchStart(std::string_view(in.buffer.data(), n), unpacker);
}

// Steps 2 to 8 for the file `path` ("Processing inbound file" and the
// delete), whose articles the reader has been opened on (the file itself,
// or what was unpacked from it).
bool HandleOpenFile(const InboundCycle& c, const std::string& path,
                    const std::string& name, const host::FileStamp& noted,
                    InboundResult* result, Failure* failure) {
  GatewayLog* log = c.log;
  KeepFile keep;
  if (c.reader->input.status == 0) {
    ReportError(log, "File " + name + " was apparently empty");
  } else {
    log->flag = ":";
    log->message = "Processing inbound file: " + path;
    if (c.verbose) host::ConsoleLine(log->message);
    if (c.log_processing) LogLine(log);
    int64_t articles = 0;
    if (!HandleArticles(c, &keep, &articles, failure)) return false;
    if (articles == 0) {
      // Not news or mail as it stands: deleting it could lose it.
      ReportError(log, c.no_article + name + " - file kept");
      result->end = InboundEnd::kKept;
      return true;
    }
    if (!c.sync(failure)) return false;
  }
  CloseArticleReader(c.reader);
  if (keep.keep) return Kept(c, result, keep.exit_code);
  if (!UnchangedSince(path, noted)) {
    // Another program wrote it while it was read: what it holds now has not
    // all been handled.
    ReportError(log, "File " + name + " changed while it was read - file kept");
    return Kept(c, result, 0);
  }
  if (c.verbose) host::ConsoleLine("Deleting inbound file: " + path);
  int del_err = 0;
  if (!host::DeleteFile(path, &del_err)) {
    // Left in place, the file would be handled again by the next run.
    result->end = InboundEnd::kNotDeleted;
    result->exit_code = c.input_exit_code;
    ReportError(log, ErrMessage(del_err, "Can't delete inbound file " + path));
  }
  if (c.after_file) c.after_file();
  return true;
}

// Unpacks the compressed batch `path` into `unpacked` and opens the reader
// on it.  False with *failure when the run must end; true with the file
// kept (reported) when the unpacker failed.
bool OpenUnpacked(const InboundCycle& c, const Unpacker& unpacker,
                  const std::string& path, const std::string& unpacked,
                  const std::string& name, InboundResult* result,
                  Failure* failure) {
  CloseArticleReader(c.reader);
  std::string problem;
  if (!UnpackBatch(unpacker, path, unpacked, &problem)) {
    ReportError(c.log, "File " + name + " could not be unpacked: " + problem +
                           " - file kept");
    result->end = InboundEnd::kKept;
    result->exit_code = c.input_exit_code;
    return true;
  }
  std::string err;
  if (!OpenArticleReader(c.reader, unpacked, name, c.in_buffer, &err)) {
    return Fail(failure, c.input_exit_code, err);
  }
  return true;
}

}  // namespace

bool HandleInboundFile(const InboundCycle& c, const std::string& directory,
                       const std::string& name, InboundResult* result,
                       Failure* failure) {
  *result = InboundResult();
  const std::string path = directory + name;
  if (c.verbose) host::ConsoleLine();
  host::FileStamp noted;
  if (!WaitUntilSettled(path, &noted)) {
    Report(c.log, "+",
           "File " + name + " is still being written - left for the next run");
    result->end = InboundEnd::kLeft;
    return true;
  }
  std::string err;
  if (!OpenArticleReader(c.reader, path, name, c.in_buffer, &err)) {
    return Fail(failure, c.input_exit_code, err);
  }
  Unpacker unpacker;
  if (!OpenedCompressed(*c.reader, &unpacker)) {
    return HandleOpenFile(c, path, name, noted, result, failure);
  }
  // The unpacked batch goes once the file is done with, whatever became of
  // it; the file itself goes only once the unpacked batch has been handled
  // in full, and before it, so that no crash leaves the unpacked batch
  // without the file.
  const std::string unpacked = UnpackedName(directory, name);
  bool ok = OpenUnpacked(c, unpacker, path, unpacked, name, result, failure);
  if (ok && result->end != InboundEnd::kKept) {
    ok = HandleOpenFile(c, path, name, noted, result, failure);
  }
  CloseArticleReader(c.reader);
  int del_err = 0;
  host::DeleteFile(unpacked, &del_err);
  return ok;
}

void WireArticleReader(ArticleReader* reader, GatewayLog* log, bool kill_cr,
                       int header_lines, std::string_view mail_pattern) {
  reader->log = log;
  reader->kill_cr = kill_cr;
  reader->body_runs = true;
  reader->mail_pattern.assign(mail_pattern.data(), mail_pattern.size());
  ResetHeaderStore(&reader->headers, header_lines);
}

}  // namespace gw
