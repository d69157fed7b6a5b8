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

// The batch's write buffer: the articles of a group go out in blocks.
constexpr size_t kBatchBuffer = 256 * 1024;

// Opens the batch for the first article.  A batch left ending inside an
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
  if (!host::Open(name, host::OpenMode::kAppend, &run->batch, &err,
                  kBatchBuffer)) {
    return OutputFailed(err, "Can't open output file " + name, failure);
  }
  NoteDirectory(run, name);
  return true;
}

// Starts the group's record with its first message; the batch's length
// before the group goes in with its first article.
bool StartGroup(ExportRun* run, bool article, gw::Failure* failure) {
  Journal& j = run->journal;
  if (!j.writing) {
    run->group = GroupState();
    if (!BeginRecord(&j, failure)) return false;
  }
  if (!article || run->group.has_batch) return true;
  JournalEntry b;
  b.tag = 'B';
  b.path = run->config->settings.out_file;
  host::IdentityOf(run->batch, &b.id);
  b.batch_length = host::FileLength(&run->batch);
  PutEntry(&j, b);
  run->group.has_batch = true;
  run->group.batch_length = b.batch_length;
  return true;
}

// Takes a group whose record or output failed back out: the journal and
// the batch cut back to their lengths before it, its jobs deleted.  The
// group's messages stay as they were and go out in the next run.
void TakeBack(ExportRun* run, int64_t journal_end) {
  const GroupState& g = run->group;
  int err = 0;
  if (g.has_batch) host::Truncate(&run->batch, g.batch_length, &err);
  for (const std::string& path : g.job_files) host::DeleteFile(path, &err);
  DropRecord(&run->journal, journal_end);
  run->group = GroupState();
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

// Drops the host's listings of the areas walked, so that memory does not
// grow with the areas of the board.
void ForgetWalkedAreas(ExportRun* run) {
  for (const std::string& dir : run->walked) host::ForgetListing(dir);
}

void NoteDirectories(ExportRun* run, const ApplyReport& report) {
  for (const std::string& dir : report.dirs) AddDirectory(&run->dirs, dir);
}

// Ends the group's record and syncs it, then makes its changes.
bool FlushGroup(ExportRun* run, gw::Failure* failure) {
  Journal& j = run->journal;
  if (!j.writing) return true;
  const ExporterSettings& s = run->config->settings;
  const int64_t before = j.end;
  int err = 0;
  if (!run->group.job_files.empty()) {
    const std::string sequence_file = SequenceFile(s);
    JournalEntry seq;
    seq.tag = 'S';
    seq.path = sequence_file;
    seq.sequence = run->queue.sequence;
    PutEntry(&j, seq);
    // The jobs' claims are on the disk before the journal names them.
    if (!host::SyncFileSystems({s.ka9q_directory}, &err)) {
      TakeBack(run, before);
      run->summaries.clear();
      return OutputFailed(
          err, "Error writing output file " + run->group.job_files[0], failure);
    }
  }
  if (run->conversion.last_id.tick >= 0) {
    JournalEntry ids;
    ids.tag = 'I';
    ids.ids = run->conversion.last_id;
    PutEntry(&j, ids);
  }
  RecordSource record;
  record.memory = j.payload;
  ApplyReport report;
  if (!EndRecord(&j, failure) ||
      !ApplyOutput(record, &run->batch, false, &report, failure)) {
    TakeBack(run, before);
    run->summaries.clear();
    return false;
  }
  const bool applied = ApplyMessages(record, &report, failure);
  NoteDirectories(run, report);
  // A message left half rewritten is finished from the journal next run.
  if (!applied) run->keep_journal = true;
  run->group = GroupState();
  ForgetWalkedAreas(run);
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
  if (run->journal.writing) {
    JournalEntry mark;
    mark.tag = 'M';
    mark.path = path;
    mark.slot = slot;
    mark.value = static_cast<int16_t>(value);
    PutEntry(&run->journal, mark);
    return true;
  }
  NoteDirectory(run, path);
  if (!WriteMark(path, slot, static_cast<int16_t>(value), failure)) {
    return false;
  }
  LogSummaries(run);
  return true;
}

// Converts one selected message and writes its article, rewrite and
// copies into the group's record.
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
  if (!s.ka9q && !OpenBatch(run, failure)) return false;
  if (!StartGroup(run, !s.ka9q, failure)) return false;
  Journal* j = &run->journal;
  if (s.ka9q) {
    const Ka9qJob job = PlanKa9qJob(s, out, &run->queue);
    run->group.job_files.push_back(job.work_path);
    run->group.job_files.push_back(job.text_path);
    JournalEntry e;
    e.tag = 'J';
    e.path = job.text_path;
    e.bytes = job.text;
    e.work_path = job.work_path;
    e.work = job.work;
    PutEntry(j, e);
  } else {
    PutPieces(j, 'A', "",
              {BatchLine(s, out), out.header_block, out.body, out.signature});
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
  std::string head;
  header.EncodeTo(&head);
  PutPieces(j, 'R', m->path, {head, rewritten.text, rewritten.tail});
  host::Close(m->file, &err);
  const CopyContext copies{&run->config->areas, run->log,
                           &run->last_file_count};
  std::vector<std::string> paths;
  PlanCopies(copies, m->newsgroup, a.newsgroups, &paths);
  if (!paths.empty()) {
    head.clear();
    CopyHeader(header).EncodeTo(&head);
    for (const std::string& path : paths) {
      PutPieces(j, 'C', path, {head, rewritten.text});
    }
  }
  ShowProgress(m->number);
  if (j->payload.size() >= kGroupBytes) return FlushGroup(run, failure);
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
  if (!MoveMark(run, mark.path, slot, new_mark, failure)) return false;
  run->walked.push_back(area->directory);
  if (!run->journal.writing) host::ForgetListing(area->directory);
  return true;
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
