#include "exporter/area_walk.h"

#include <string>

#include "common/text.h"
#include "exporter/area_scan.h"
#include "exporter/message_rewrite.h"
#include "exporter/reply_thread.h"
#include "exporter/signature.h"

namespace ferrit {

namespace {

bool SignatureFailure(int err, ExportFailure* failure) {
  failure->exit_code = 4;
  failure->message = gw::ErrMessage(err, kSignatureReadError);
  return false;
}

void ShowProgress(int n) {
  const std::string text = "Message:" + gw::NumberText(n);
  host::ConsoleWrite(text + std::string(text.size(), '\b'));
}

// Converts, writes, rewrites and copies one selected message.  *done is
// false when the message's text could not be read (it is then skipped).
bool ExportOne(ExportRun* run, ExportMessage* m, bool* done,
               ExportFailure* failure) {
  const ExporterSettings& s = run->config->settings;
  *done = false;
  MessageInput in;
  in.header = m->header;
  in.author = m->author;
  in.newsgroup = m->newsgroup;
  in.directory = m->directory;
  in.zones = m->zones;
  in.domain = m->domain;
  int err = 0;
  if (!ReadMessageText(m->file, m->length, &in.text, &err)) return true;

  Article a;
  if (!ConvertMessage(run->options, in, ReadClock(), &run->ids, &a, &err)) {
    return SignatureFailure(err, failure);
  }
  std::string signature;
  if (a.signature.byte_count > 0 &&
      !AppendSignatureLines(&a.signature, "\n", &signature, &err)) {
    return SignatureFailure(err, failure);
  }
  const OutgoingArticle out{a.header, a.body, signature, a.from_line};
  if (!WriteArticle(s, out, &run->output, failure) ||
      !SyncOutput(&run->output, failure)) {
    return false;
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
  r.references = a.parent.references;
  r.signature = signature;
  r.sender_on = a.sender_on;
  r.gated = a.gated;
  r.line_count = a.line_count;
  const RewrittenText rewritten =
      RewriteText(in.text, s, r, [&](std::string* text) {
        ApplyReplyMarker(text, '\r', s.reply_banner, &a.parent);
      });
  const gw::StoredMessageHeader header = RewrittenHeader(m->header);
  if (!ReplaceMessage(m, header, rewritten, failure)) return false;
  ShowProgress(m->number);
  const CopyContext copies{&run->config->areas, run->log,
                           &run->last_file_count};
  CopyToAreas(copies, m->newsgroup, a.newsgroups, header, rewritten.text);
  *done = true;
  return true;
}

bool RunArea(ExportRun* run, AreaEntry* area, ExportFailure* failure) {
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
  host::ConsoleLine("Scanning" + gw::NumberText(run->last_file_count) +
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
    host::ConsoleLine("Processing messages" + gw::NumberText(from + 1) +
                      " through" + gw::NumberText(highest) + " ...");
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
    bool done = false;
    if (!ExportOne(run, &m, &done, failure)) return false;
    if (done) ++exported;
  }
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

ConvertOptions MakeConvertOptions(const ExporterConfig& config) {
  const ExporterSettings& s = config.settings;
  ConvertOptions o;
  o.strip = s.strip;
  o.strip_tear = s.strip_tear;
  o.sender = s.sender;
  o.from_host = s.from_host;
  o.path_mode = s.path_mode;
  o.path_line = s.path_line;
  o.path_value = s.path_value;
  o.message_id_suffix = s.message_id_suffix;
  o.month_string = config.month_string;
  o.time_offset = s.time_offset;
  o.time_zone = s.time_zone;
  o.relay_line = s.relay_line;
  o.sender_line = s.sender_line;
  o.organization_line = s.organization_lf;
  o.reply_banner = s.reply_banner;
  o.signatures = config.signatures;
  return o;
}

bool RunAreas(ExportRun* run, ExportFailure* failure) {
  for (AreaEntry& area : run->config->areas) {
    if (!RunArea(run, &area, failure)) return false;
  }
  return true;
}

}  // namespace ferrit
