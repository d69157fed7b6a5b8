#include "exporter/area_walk.h"

#include <string>
#include <vector>

#include "common/batch_tail.h"
#include "common/charset.h"
#include "common/text.h"
#include "exporter/area_scan.h"
#include "exporter/message_rewrite.h"
#include "exporter/reply_thread.h"
#include "exporter/signature.h"

namespace ferrit {

namespace {

bool SignatureFailure(int err, gw::Failure* failure) {
  return gw::Fail(failure, kExitSignature,
                  gw::ErrMessage(err, kSignatureReadError));
}

void ShowProgress(int n) {
  const std::string text = "Message:" + gw::SignPaddedDecimal(n);
  host::ConsoleWrite(text + std::string(text.size(), '\b'));
}

void NoteDirectory(ExportRun* run, std::string_view path) {
  AddDirectory(&run->dirs, path);
}

bool OutputFailed(int err, const std::string& text, gw::Failure* failure) {
  return gw::Fail(failure, kExitOutput, gw::ErrMessage(err, text));
}

// Opens the batch for the first group.  A batch left ending inside an
// article (a run killed while writing it, a full disk, a power cut) is cut
// back to its last complete article first.
bool OpenBatch(ExportRun* run, gw::Failure* failure) {
  if (host::IsOpen(run->batch)) return true;
  const ExporterSettings& s = run->config->settings;
  const std::string& name = s.out_file;
  int err = 0;
  int64_t removed = 0;
  if (s.rnews_lines && !gw::EndBatchOnArticle(name, &removed, &err)) {
    return OutputFailed(err, "Error writing output file " + name, failure);
  }
  if (removed > 0) {
    host::ConsoleLine();
    gw::ReportError(run->log, gw::BatchTailMessage(name, removed));
  }
  if (!host::Open(name, host::OpenMode::kAppend, &run->batch, &err)) {
    return OutputFailed(err, "Can't open output file " + name, failure);
  }
  NoteDirectory(run, name);
  return true;
}

// Takes a group whose output failed back out: the journal and the batch
// cut back to their lengths before it, its jobs deleted.  The group's
// messages stay as they were and go out in the next run.
void TakeBack(ExportRun* run, int64_t journal_length) {
  const ExportGroup& g = run->group;
  int err = 0;
  if (g.has_batch) host::Truncate(&run->batch, g.batch_length, &err);
  for (const JournalJob& j : g.jobs) {
    host::DeleteFile(j.work_path, &err);
    host::DeleteFile(j.text_path, &err);
  }
  Journal& journal = run->journal;
  if (journal_length > 0) {
    if (host::Truncate(&journal.file, journal_length, &err)) {
      host::Sync(&journal.file, &err);
    }
  } else if (host::IsOpen(journal.file)) {
    host::Close(&journal.file, &err);
    host::DeleteFile(journal.path, &err);
  }
}

// Logs the summaries of the areas whose messages have all gone out.
void LogSummaries(ExportRun* run) {
  for (const std::string& summary : run->summaries) {
    run->log->flag = ":";
    run->log->message = summary;
    gw::LogLine(run->log);
  }
  run->summaries.clear();
}

// Writes the group gathered so far to the journal, then makes its
// changes.
bool FlushGroup(ExportRun* run, gw::Failure* failure) {
  ExportGroup& g = run->group;
  if (GroupEmpty(g)) return true;
  const ExporterSettings& s = run->config->settings;
  if (!g.articles.empty()) {
    if (!OpenBatch(run, failure)) return false;
    g.has_batch = true;
    g.batch_path = s.out_file;
    host::IdentityOf(run->batch, &g.batch_id);
    g.batch_length = host::FileLength(&run->batch);
  }
  int err = 0;
  if (!g.jobs.empty()) {
    g.sequence_path = SequenceFile(s);
    g.sequence = run->queue.sequence;
    // The jobs' claims are on the disk before the journal names them.
    if (!host::SyncFileSystems({s.ka9q_directory}, &err)) {
      return OutputFailed(
          err, "Error writing output file " + g.jobs[0].text_path, failure);
    }
  }
  g.has_ids = run->conversion.last_id.tick >= 0;
  g.ids = run->conversion.last_id;
  Journal& journal = run->journal;
  const int64_t journal_length =
      host::IsOpen(journal.file) ? host::FileLength(&journal.file) : 0;
  ApplyReport report;
  if (!WriteGroup(&journal, g, failure) ||
      !ApplyOutput(g, &run->batch, false, &report, failure)) {
    TakeBack(run, journal_length);
    g = ExportGroup();
    run->summaries.clear();
    return false;
  }
  NoteDirectories(g, &run->dirs);
  const bool applied = ApplyMessages(g, &report, failure);
  // A message left half rewritten is finished from the journal next run.
  if (!applied) run->keep_journal = true;
  g = ExportGroup();
  if (applied) LogSummaries(run);
  return applied;
}

// Ends a run that journaled anything: what it changed is put on the disk,
// the last Message-ID kept, the journal deleted.
bool FinishRun(ExportRun* run, gw::Failure* failure) {
  if (!FlushGroup(run, failure)) return false;
  Journal& journal = run->journal;
  if (!host::IsOpen(journal.file)) return true;
  int err = 0;
  NoteDirectory(run, journal.path);
  if (!host::SyncFileSystems(run->dirs, &err)) {
    return OutputFailed(err, "Error writing output file " + journal.path,
                        failure);
  }
  if (run->conversion.last_id.tick >= 0 &&
      !WriteIdState(run->id_path, run->conversion.last_id, &err)) {
    return OutputFailed(err, "Can't write to file " + run->id_path, failure);
  }
  host::Close(&journal.file, &err);
  if (!host::DeleteFile(journal.path, &err)) {
    return OutputFailed(err, "Can't write to file " + journal.path, failure);
  }
  return true;
}

// Moves an area's high-water mark with the group of its last messages, or
// at once when no message waits.
bool MoveMark(ExportRun* run, const std::string& path, int slot, int value,
              gw::Failure* failure) {
  const JournalMark mark{path, slot, static_cast<int16_t>(value)};
  if (!GroupEmpty(run->group)) {
    run->group.marks.push_back(mark);
    return true;
  }
  ExportGroup alone;
  alone.marks.push_back(mark);
  ApplyReport report;
  NoteDirectory(run, path);
  if (!ApplyMessages(alone, &report, failure)) return false;
  LogSummaries(run);
  return true;
}

// Converts one selected message and gathers its article, rewrite and
// copies into the group.
bool ExportOne(ExportRun* run, ExportMessage* m, gw::Failure* failure) {
  const ExporterSettings& s = run->config->settings;
  Article a;
  if (!ConvertMessage(*run->config, *m, ReadClock(), &run->conversion, &a,
                      failure)) {
    return false;
  }
  int err = 0;
  std::string signature;
  if (!AppendSignatureLines(&a.signature, "\n", &signature, &err)) {
    return SignatureFailure(err, failure);
  }
  // With CHARSET the signature file, in the board's set, goes out as
  // UTF-8 and into the rewritten message in the message's set.
  std::string article_signature = signature;
  if (s.charset != nullptr) {
    article_signature = gw::DecodeToUtf8(signature, s.charset->iconv_name);
    signature = gw::EncodeFromUtf8(article_signature, a.charset);
  }
  const OutgoingArticle out{a.header_block, a.body, article_signature,
                            a.from_line};
  ExportGroup& g = run->group;
  if (!s.ka9q && !OpenBatch(run, failure)) return false;
  if (s.ka9q) {
    g.jobs.push_back(PlanKa9qJob(s, out, &run->queue));
  } else {
    AppendBatchArticle(s, out, &g.articles);
  }

  for (char& ch : signature) {
    if (ch == '\n') ch = '\r';
  }
  RewriteInput r;
  r.newsgroups = a.newsgroups;
  r.subject = a.subject;
  r.path_line = a.path_line;
  r.message_id_line = a.message_id_line;
  r.from_line = a.from_line;
  r.date_line = a.date_line;
  r.references = a.references;
  r.signature = signature;
  r.sender_on = a.sender_on;
  r.gated = a.gated;
  r.line_count = a.line_count;
  r.soft_return = a.soft_return;
  const RewrittenText rewritten = RewriteText(
      m->text, s, r,
      [&a](std::string* t) { ApplyReplyMarker(t, '\r', a.kept_banner); });
  const gw::StoredMessageHeader header = RewrittenHeader(m->header);
  g.rewrites.push_back({m->path, RewrittenMessage(header, rewritten)});
  host::Close(m->file, &err);
  const CopyContext copies{&run->config->areas, run->log,
                           &run->last_file_count};
  PlanCopies(copies, m->newsgroup, a.newsgroups, header, rewritten.text,
             &g.copies);
  ShowProgress(m->number);
  if (GroupBytes(g) >= kGroupBytes) return FlushGroup(run, failure);
  return true;
}

bool RunArea(ExportRun* run, AreaEntry* area, gw::Failure* failure) {
  gw::GatewayLog* log = run->log;
  const ExporterSettings& s = run->config->settings;
  int highest = 0;
  if (area->state < 0) return true;
  if (area->state == 0) {
    const AreaState state = LookAtArea(area, log, &run->last_file_count);
    if (state == AreaState::kBad) return true;
    if (state == AreaState::kNoMessages) {
      host::ConsoleLine("No *.MSG files found in " + area->directory);
      return true;
    }
  }
  highest = area->state;
  if (highest < 2) {
    host::ConsoleLine("No messages found in " + area->directory);
    return true;
  }
  host::ConsoleLine("Scanning" + gw::SignPaddedDecimal(run->last_file_count) +
                    " messages in " + area->directory);
  const GateInfo gate = ReadGateInfo(area->directory, log);

  HighWaterMark mark;
  if (!OpenHighWaterMark(area->directory, run->config->month_string, &mark,
                         failure)) {
    return false;
  }
  const int slot = s.high_water_slot;
  const int from = mark.slots[slot];
  if (from < highest) {
    host::ConsoleLine("Processing messages" + gw::SignPaddedDecimal(from + 1) +
                      " through" + gw::SignPaddedDecimal(highest) + " ...");
  }
  int exported = 0;
  // The mark stays below the first message that could not be read.
  int new_mark = highest;
  // Message 1 is the high-water message itself.
  for (int n = std::max(from + 1, 2); n <= highest; ++n) {
    host::File file;
    ExportMessage m;
    const Selection selected =
        SelectMessage(*area, n, s.max_length, log, &file, &m, s.charset);
    if (selected == Selection::kUnreadable && new_mark == highest) {
      new_mark = n - 1;
    }
    if (selected != Selection::kExport) continue;
    m.zones = gate.zones;
    m.domain = gate.domain;
    if (!ExportOne(run, &m, failure)) return false;
    ++exported;
  }
  if (exported > 0) {
    run->summaries.push_back(gw::DecimalText(exported) + " message" +
                             (exported > 1 ? "s" : "") + " exported from " +
                             area->newsgroup);
  }
  return MoveMark(run, mark.path, slot, new_mark, failure);
}

}  // namespace

std::string StateDirectory(const ExporterSettings& s) {
  if (s.ka9q) return s.ka9q_directory;
  if (s.out_file.empty() || host::IsNullDevice(s.out_file) ||
      (!host::FileMissing(s.out_file) && !host::IsRegularFile(s.out_file))) {
    return "";
  }
  return host::DirectoryPart(s.out_file);
}

bool RunAreas(ExportRun* run, gw::Failure* failure) {
  const std::string dir = StateDirectory(run->config->settings);
  run->journal.path = dir + std::string(kJournalName);
  run->id_path = dir + std::string(kIdStateName);
  ReadIdState(run->id_path, &run->conversion.last_id);
  if (!RecoverJournal(run->journal.path, run->id_path, &run->conversion.last_id,
                      run->log, failure)) {
    return false;
  }
  for (AreaEntry& area : run->config->areas) {
    if (RunArea(run, &area, failure)) continue;
    // The messages gathered before the failure go out whole.
    gw::Failure later;
    if (!run->keep_journal) FinishRun(run, &later);
    return false;
  }
  return FinishRun(run, failure);
}

}  // namespace ferrit
