#include "exporter/area_walk.h"

#include <string>
#include <vector>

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

// Messages exported between two syncs at the most: what a crash can make
// the next run export again.
constexpr size_t kRewritesPerSync = 64;

// Marks the messages exported so far and makes their copies.
bool MarkAll(ExportRun* run, gw::Failure* failure) {
  const CopyContext copies{&run->config->areas, run->log,
                           &run->last_file_count};
  return MarkExported(&run->output, &run->pending, &copies, failure);
}

// Converts, writes, rewrites and copies one selected message.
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
  const OutgoingArticle out{a.header_block, a.body, signature, a.from_line};
  if (!WriteArticle(s, out, &run->output, failure)) return false;

  std::string text;
  if (!ReadMessageText(m->file, m->length, &text, &err)) {
    return gw::Fail(failure, kExitHighWaterMark,
                    gw::ErrMessage(err, "Error reading input file " + m->path));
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
  const RewrittenText rewritten = RewriteText(text, s, r, [&a](std::string* t) {
    ApplyReplyMarker(t, '\r', a.kept_banner);
  });
  const gw::StoredMessageHeader header = RewrittenHeader(m->header);
  PendingRewrite pending;
  if (!WriteRewrite(m, header, rewritten, a.newsgroups, &pending, failure)) {
    return false;
  }
  run->pending.push_back(std::move(pending));
  ShowProgress(m->number);
  if (run->pending.size() >= kRewritesPerSync) return MarkAll(run, failure);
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
  // Message 1 is the high-water message itself.
  for (int n = std::max(from + 1, 2); n <= highest; ++n) {
    host::File file;
    ExportMessage m;
    if (SelectMessage(*area, n, s.max_length, log, &file, &m) !=
        Selection::kExport) {
      continue;
    }
    m.zones = gate.zones;
    m.domain = gate.domain;
    if (!ExportOne(run, &m, failure)) {
      // The messages before this one are out whole: they are marked.
      gw::Failure later;
      MarkAll(run, &later);
      return false;
    }
    ++exported;
  }
  if (!MarkAll(run, failure)) return false;
  if (!StoreHighWaterMark(&mark, slot, static_cast<int16_t>(highest),
                          failure)) {
    return false;
  }
  if (exported > 0) {
    log->flag = ":";
    log->message = gw::DecimalText(exported) + " message" +
                   (exported > 1 ? "s" : "") + " exported from " +
                   area->newsgroup;
    gw::LogLine(log);
  }
  return true;
}

}  // namespace

bool RunAreas(ExportRun* run, gw::Failure* failure) {
  for (AreaEntry& area : run->config->areas) {
    if (!RunArea(run, &area, failure)) return false;
  }
  return true;
}

}  // namespace ferrit
