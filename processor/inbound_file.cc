#include "processor/inbound_file.h"

#include <algorithm>

#include "common/inbound_guard.h"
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

// Reads the articles of the open reader and routes each of them; *articles
// counts their batch lines.  Body lines may come as runs of whole lines (the
// reader's body_runs).
bool RouteArticles(InboundRun* run, int64_t* articles, gw::Failure* failure) {
  gw::ArticleReader* reader = run->reader;
  const bool verbose = run->settings->verbose;
  gw::BatchEvent event;
  std::string err;
  std::string console;
  std::string head;
  NodeMask mask = 0;
  int failed = 0;
  for (;;) {
    if (!gw::NextEvent(reader, &event, &err)) {
      if (mask != 0) PadUnfinished(run, mask, reader->owed);
      return gw::Fail(failure, kExitInput, err);
    }
    switch (event.kind) {
      case gw::BatchEventKind::kStartOfArticle:
        mask = 0;
        ++*articles;
        break;
      case gw::BatchEventKind::kEndOfHeaders: {
        int64_t length = 0;
        console.clear();
        mask = RouteArticle(run->routing, &reader->headers, event.remaining,
                            &length, &console);
        if (verbose) host::ConsoleWrite(console);
        if (mask == 0) break;
        if (!OpenOutputs(run, mask, failure)) return false;
        mask = FilesOf(*run->outbound, mask);
        gw::BuildArticleHead(length, reader->headers.lines.data(),
                             reader->headers.count, &head);
        if (!WriteToAll(run, mask, head, &failed, failure)) {
          PadUnfinished(run, Below(mask, failed), reader->owed);
          return false;
        }
        break;
      }
      case gw::BatchEventKind::kBodyLine:
        if (mask != 0 &&
            !WriteToAll(run, mask, event.line_lf, &failed, failure)) {
          PadUnfinished(run, Below(mask, failed), reader->owed);
          PadUnfinished(run, Above(mask, failed),
                        reader->owed + int64_t(event.line_lf.size()));
          return false;
        }
        break;
      case gw::BatchEventKind::kEndOfBatch:
        if (event.cut_short) {
          host::ConsoleLine();
          gw::ReportError(run->log,
                          "ERROR in format of file: " + reader->file_name);
        }
        if (event.owed > 0 && mask != 0) {
          return PadAll(run, mask, event.owed, failure);
        }
        return true;
    }
  }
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
  reader->log = log;
  reader->input.kill_cr = s.kill_cr;
  // Body lines are only passed on, so they may come in runs of whole lines.
  reader->body_runs = true;
  gw::ResetHeaderStore(&reader->headers, s.header_lines);
}

bool ProcessInboundFile(InboundRun* run, const std::string& directory,
                        const std::string& name, gw::Failure* failure) {
  const bool verbose = run->settings->verbose;
  const std::string path = directory + name;
  if (verbose) host::ConsoleLine();
  host::FileStamp noted;
  if (!gw::WaitUntilSettled(path, &noted)) {
    gw::Report(
        run->log, "+",
        "File " + name + " is still being written - left for the next run");
    return true;
  }
  std::string err;
  if (!gw::OpenArticleReader(run->reader, path, name, run->settings->in_buffer,
                             &err)) {
    return gw::Fail(failure, kExitInput, err);
  }
  if (run->reader->input.status == 0) {
    gw::ReportError(run->log, "File " + name + " was apparently empty");
  } else {
    run->log->flag = ":";
    run->log->message = "Processing inbound file: ";
    run->log->message += path;
    gw::LogLine(run->log);
    if (verbose) host::ConsoleLine(run->log->message);
    int64_t articles = 0;
    if (!RouteArticles(run, &articles, failure)) return false;
    if (!SyncOutputs(run, failure)) return false;
    if (articles == 0) {
      // Not a news batch as it stands (still compressed, a bare article,
      // anything else): deleting it could lose news, so the sysop decides.
      gw::ReportError(run->log,
                      "No news batch found in " + name + " - file kept");
      return true;
    }
  }
  gw::CloseArticleReader(run->reader);
  if (!gw::UnchangedSince(path, noted)) {
    // Another program wrote it while it was read: what it holds now has not
    // all been passed on.
    gw::ReportError(run->log,
                    "File " + name + " changed while it was read - file kept");
    return true;
  }
  if (verbose) host::ConsoleLine("Deleting inbound file: " + path);
  int del_err = 0;
  if (!host::DeleteFile(path, &del_err)) {
    // The file has been passed on in full; leaving it would pass it on
    // again next run, so the batch job is told through the exit code.
    run->log->exit_code = kExitInput;
    gw::ReportError(
        run->log, gw::ErrMessage(del_err, "Can't delete inbound file " + path));
  }
  return true;
}

}  // namespace pallamar
