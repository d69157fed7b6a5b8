#include "processor/inbound_file.h"

#include <algorithm>

#include "common/batch_tail.h"
#include "common/text.h"

namespace pallamar {

namespace {

// The failure of a write to downlink n's batch.
bool WriteFailed(InboundRun* run, int n, int err, gw::Failure* f) {
  return gw::Fail(
      f, kExitOutput,
      gw::ErrMessage(err, "Error writing output file " +
                              run->routing.nodes->nodes[n - 1].output_path));
}

// Creates the missing zone, domain and point directories of a downlink's
// batch when the outbound directory exists.  Failures are left to the open
// of the batch, which then reports the path.
void MakeDirectories(const std::string& outbound, const DownlinkNode& node) {
  if (node.directories.empty() || !host::DirectoryExists(outbound)) return;
  for (const std::string& dir : node.directories) {
    int err = 0;
    if (!host::DirectoryExists(dir)) host::MakeDirectory(dir, &err);
  }
}

// A batch left ending inside an article (a run killed while writing it, a
// full disk, a power cut) is cut back to its last complete article before
// anything is appended to it: the inbound file of the cut article was not
// deleted, so the article comes again.
bool EndOnArticle(InboundRun* run, const std::string& path,
                  gw::Failure* failure) {
  int64_t removed = 0;
  int err = 0;
  if (!gw::EndBatchOnArticle(path, &removed, &err)) {
    return gw::Fail(failure, kExitOutput,
                    gw::ErrMessage(err, "Error writing output file " + path));
  }
  if (removed > 0) {
    host::ConsoleLine();
    gw::ReportError(run->log, gw::BatchTailMessage(path, removed));
  }
  return true;
}

// Opens the outbound batch of every downlink in `mask` that is not open yet;
// a downlink whose output path names a file already open shares it.
bool OpenOutputs(InboundRun* run, NodeMask mask, gw::Failure* failure) {
  OutboundSet* out = run->outbound;
  const size_t buffer = std::max<size_t>(
      static_cast<size_t>(run->settings->out_buffer), kMinOutBuffer);
  for (NodeMask rest = mask & ~out->open; rest != 0; rest &= rest - 1) {
    const int n = LowestNode(rest);
    const int i = n - 1;
    const DownlinkNode& node = run->routing.nodes->nodes[i];
    const std::string& path = node.output_path;
    MakeDirectories(run->settings->outbound, node);
    const bool created = host::FileMissing(path);
    int err = 0;
    if (!host::Open(path, host::OpenMode::kAppend, &out->files[i], &err,
                    buffer)) {
      return gw::Fail(failure, kExitOutput,
                      gw::ErrMessage(err, "Can't open output file " + path));
    }
    out->known[i] = host::IdentityOf(out->files[i], &out->id[i]);
    int owner = n;
    for (NodeMask o = out->open; o != 0 && out->known[i]; o &= o - 1) {
      const int other = LowestNode(o);
      const int j = other - 1;
      if (out->file_of[j] == other && out->known[j] &&
          out->id[j] == out->id[i]) {
        owner = other;
        break;
      }
    }
    if (owner != n) {
      // Nothing was written through this opening: closing it loses nothing.
      host::Close(&out->files[i], &err);
      out->known[i] = false;
    } else if (created) {
      // A run that ends before writing into a batch it created does not
      // leave it behind empty.
      host::DeleteAtExit(path, true);
    } else if (!EndOnArticle(run, path, failure)) {
      return false;
    }
    out->file_of[i] = owner;
    out->open |= NodeBit(n);
  }
  return true;
}

// The downlinks whose open files hold the batches of the open downlinks in
// `mask`.
NodeMask FilesOf(const OutboundSet& out, NodeMask mask) {
  NodeMask files = 0;
  for (NodeMask rest = mask & out.open; rest != 0; rest &= rest - 1) {
    files |= NodeBit(out.file_of[LowestNode(rest) - 1]);
  }
  return files;
}

// Writes `bytes` to the outbound batch of every downlink in `mask`.  On a
// failure *failed is the downlink whose batch could not be written; the
// downlinks before it have the bytes, the ones after it do not.
bool WriteToAll(InboundRun* run, NodeMask mask, std::string_view bytes,
                int* failed, gw::Failure* failure) {
  for (NodeMask rest = mask; rest != 0; rest &= rest - 1) {
    const int n = LowestNode(rest);
    int err = 0;
    if (!host::Write(&run->outbound->files[n - 1], bytes, &err)) {
      *failed = n;
      return WriteFailed(run, n, err, failure);
    }
  }
  return true;
}

// Before a fatal error in the middle of an article: fills the article up to
// its announced length in the batches of `mask` that have its start,
// `owed` line feeds each, so that the batch line of the next run's first
// article is not taken as part of it.  Errors are ignored: the run ends
// through the first failure anyway.
void PadUnfinished(InboundRun* run, NodeMask mask, int64_t owed) {
  for (NodeMask rest = mask; rest != 0; rest &= rest - 1) {
    int err = 0;
    gw::PadArticle(&run->outbound->files[LowestNode(rest) - 1], owed, &err);
  }
}

// The batches of `mask` below and above downlink n.
NodeMask Below(NodeMask mask, int n) { return mask & (NodeBit(n) - 1); }
NodeMask Above(NodeMask mask, int n) {
  return n >= kMaxDownlinks ? 0 : mask & ~(NodeBit(n + 1) - 1);
}

// Fills the article up to its announced length in every batch of `mask`; a
// batch that cannot be written does not keep the others from being filled.
// The first failure is the one reported.
bool PadAll(InboundRun* run, NodeMask mask, int64_t owed,
            gw::Failure* failure) {
  bool ok = true;
  for (NodeMask rest = mask; rest != 0; rest &= rest - 1) {
    const int n = LowestNode(rest);
    int err = 0;
    if (!gw::PadArticle(&run->outbound->files[n - 1], owed, &err) && ok) {
      ok = WriteFailed(run, n, err, failure);
    }
  }
  return ok;
}

// Writes out what the buffers of the open outbound batches hold and has it
// put on the disk, so that an inbound file is deleted only once its articles
// survive a crash or power cut.
bool SyncOutputs(InboundRun* run, gw::Failure* failure) {
  for (NodeMask rest = FilesOf(*run->outbound, run->outbound->open); rest != 0;
       rest &= rest - 1) {
    const int n = LowestNode(rest);
    int err = 0;
    if (!host::Sync(&run->outbound->files[n - 1], &err)) {
      return WriteFailed(run, n, err, failure);
    }
  }
  return true;
}

// The headers of an article are complete: route it and begin it in the
// batches of its downlinks.
bool StartArticle(InboundRun* run, const gw::BatchEvent& event,
                  gw::Failure* failure) {
  gw::ArticleReader* reader = run->reader;
  if (event.oversized) {
    // Its header cannot be passed on whole.
    gw::ReportError(run->log, gw::OversizedHeaderMessage(reader->file_name));
    ++run->oversized;
    return true;
  }
  int64_t length = 0;
  run->console.clear();
  NotRouted why = NotRouted::kRouted;
  run->mask = RouteArticle(run->routing, &reader->headers, event.remaining,
                           &length, &run->console, &why);
  if (why == NotRouted::kLoop) ++run->loops;
  if (why == NotRouted::kNoDownlink) ++run->no_downlink;
  if (run->settings->verbose) host::ConsoleWrite(run->console);
  if (run->mask == 0) return true;
  if (!OpenOutputs(run, run->mask, failure)) return false;
  run->mask = FilesOf(*run->outbound, run->mask);
  gw::BuildArticleHead(length, reader->headers.lines.data(),
                       reader->headers.count, &run->head);
  int failed = 0;
  if (!WriteToAll(run, run->mask, run->head, &failed, failure)) {
    PadUnfinished(run, Below(run->mask, failed), reader->owed);
    return false;
  }
  return true;
}

// One event of the inbound file.  Body lines may come as runs of whole
// lines (the reader's body_runs).
bool RouteEvent(InboundRun* run, const gw::BatchEvent& event,
                gw::Failure* failure) {
  int failed = 0;
  switch (event.kind) {
    case gw::BatchEventKind::kStartOfArticle:
      run->mask = 0;
      return true;
    case gw::BatchEventKind::kEndOfHeaders:
      return StartArticle(run, event, failure);
    case gw::BatchEventKind::kBodyLine:
      if (run->mask != 0 &&
          !WriteToAll(run, run->mask, event.line_lf, &failed, failure)) {
        const int64_t owed = run->reader->owed;
        PadUnfinished(run, Below(run->mask, failed), owed);
        PadUnfinished(run, Above(run->mask, failed),
                      owed + int64_t(event.line_lf.size()));
        return false;
      }
      return true;
    case gw::BatchEventKind::kEndOfBatch: {
      const NodeMask mask = run->mask;
      run->mask = 0;
      return event.owed <= 0 || mask == 0 ||
             PadAll(run, mask, event.owed, failure);
    }
  }
  return true;
}

// "n thing" or "n things".
std::string Count(int n, std::string_view thing) {
  return gw::DecimalText(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

// The record of what of the file was not passed on, and why; none when
// everything was.  The counts start again.
void LogNotRelayed(InboundRun* run) {
  std::string parts;
  auto add = [&parts](int n, const std::string& text) {
    if (n == 0) return;
    if (!parts.empty()) parts += ", ";
    parts += text;
  };
  const int format_errors = run->reader->format_errors;
  add(run->loops, Count(run->loops, "loop"));
  add(run->no_downlink, gw::DecimalText(run->no_downlink) + " for no downlink");
  add(run->oversized, gw::DecimalText(run->oversized) + " oversized");
  add(format_errors, Count(format_errors, "format error"));
  run->loops = 0;
  run->no_downlink = 0;
  run->oversized = 0;
  if (parts.empty()) return;
  run->log->flag = ":";
  run->log->message =
      "Not relayed from " + run->reader->file_name + ": " + parts;
  gw::LogLine(run->log);
}

}  // namespace

void PrepareRun(ProcessorConfig* config, gw::GatewayLog* log,
                gw::ArticleReader* reader, OutboundSet* outbound,
                InboundRun* run) {
  const ProcessorSettings& s = config->settings;
  run->settings = &config->settings;
  run->routing.alias = s.alias;
  run->routing.prefix = s.alias + "!";
  run->routing.ignore_first = s.ignore_first;
  run->routing.verbose = s.verbose;
  run->routing.nodes = &config->nodes;
  run->routing.groups = &config->groups;
  run->log = log;
  run->reader = reader;
  run->outbound = outbound;
  gw::WireArticleReader(reader, log, s.kill_cr, s.header_lines, "");
  // Articles are passed on: their lengths must be exact.
  reader->exact_lengths = true;
  gw::InboundCycle& c = run->cycle;
  c.log = log;
  c.reader = reader;
  c.in_buffer = s.in_buffer;
  c.verbose = s.verbose;
  c.log_processing = true;
  c.no_article = "No news batch found in ";
  c.input_exit_code = kExitInput;
  c.on_event = [run](const gw::BatchEvent& event, gw::KeepFile*,
                     gw::Failure* failure) {
    return RouteEvent(run, event, failure);
  };
  c.abandon = [run] {
    if (run->mask != 0) PadUnfinished(run, run->mask, run->reader->owed);
  };
  c.sync = [run](gw::Failure* failure) { return SyncOutputs(run, failure); };
  c.after_file = [run] { LogNotRelayed(run); };
}

bool ProcessInboundFile(InboundRun* run, const std::string& directory,
                        const std::string& name, gw::Failure* failure) {
  gw::InboundResult result;
  if (!gw::HandleInboundFile(run->cycle, directory, name, &result, failure)) {
    return false;
  }
  if (result.exit_code != 0) run->log->exit_code = result.exit_code;
  return true;
}

}  // namespace pallamar
