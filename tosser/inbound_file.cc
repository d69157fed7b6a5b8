#include "tosser/inbound_file.h"

#include "common/host.h"
#include "common/stored_message.h"
#include "common/text.h"
#include "tosser/area_targets.h"

namespace quellin {

namespace {

constexpr std::string_view kIndent = "            ";

// The article could not be written whole: its messages go.
bool Discarded(TossRun* run) {
  DiscardMessages(run->messages);
  return false;
}

// The file takes the article's word to keep it.
void Merge(const gw::KeepFile& article, gw::KeepFile* file) {
  if (article.keep) *file = article;
}

void StartArticle(TossRun* run, const gw::BatchEvent& ev) {
  const TosserSettings& s = run->config->settings;
  TosserArticle& a = run->article;
  gw::StoredMessageHeader& h = a.header;
  ResetArticle(&a, ev.mail ? ArticleKind::kMail : ArticleKind::kNews);
  run->article_keep = {};
  a.headers = &run->reader->headers;
  const gw::FidoAddress* from = &s.own_address;
  const gw::FidoAddress* to = &s.own_address;
  if (ev.mail) {
    gw::SetField(&h.from_name, s.mail_from);
    gw::FillField(&h.to_name, '\0');
    from = &s.mail_from_address;
    to = &s.mail_to_address;
    h.attribute = s.mail_attrib;
  } else {
    a.announced_length = gw::SignPaddedDecimal(ev.length);
    gw::FillField(&h.from_name, ' ');
    gw::SetField(&h.to_name, "All");
    h.attribute = s.set_local ? gw::kAttrSent | gw::kAttrLocal : gw::kAttrSent;
  }
  h.orig_zone = from->zone;
  h.orig_net = from->net;
  h.orig_node = from->node;
  h.orig_point = from->point;
  h.dest_zone = to->zone;
  h.dest_net = to->net;
  h.dest_node = to->node;
  h.dest_point = to->point;
}

// Board text (lines ended by LF, the last one maybe not yet ended) into the
// article's messages.
void WriteBoardText(TossRun* run, std::string_view text) {
  if (run->mime_failed) return;
  const size_t end = text.rfind('\n') + 1;  // 0 when there is no LF
  if ((end > 0 && !WriteBodyLines(run->messages, text.substr(0, end),
                                  &run->mime_failure)) ||
      (end < text.size() &&
       !WriteBodyPiece(run->messages, text.substr(end), &run->mime_failure))) {
    run->mime_failed = true;
  }
}

// The article's body, read as MIME, goes into its messages as the board's
// text.
void StartBoardText(TossRun* run) {
  const TosserArticle& a = run->article;
  run->mime_failed = false;
  gw::StartMimeText(
      &run->mime,
      gw::BodyPart(a.content_type, a.transfer_encoding, a.disposition),
      run->config->settings.charset->iconv_name,
      [run](std::string_view text) { WriteBoardText(run, text); });
  run->mime_open = true;
}

bool MimeWritten(TossRun* run, gw::Failure* failure) {
  if (!run->mime_failed) return true;
  *failure = run->mime_failure;
  run->mime_failed = false;
  run->mime_open = false;
  return Discarded(run);
}

// Has the messages written from the file put on the disk, so that it is
// deleted only once they survive a crash or power cut.
bool SyncMessages(MessageSet* set, gw::Failure* failure) {
  int err = 0;
  if (!host::SyncFileSystems(set->unsynced_dirs, &err)) {
    return gw::Fail(failure, kExitWriteMessage,
                    gw::ErrMessage(err, "Error while writing message"));
  }
  set->unsynced_dirs.clear();
  return true;
}

bool HistoryFailed(TossRun* run, int exit_code, std::string_view what, int err,
                   gw::Failure* failure) {
  return gw::Fail(failure, exit_code,
                  gw::ErrMessage(err, std::string(what) + " history file " +
                                          run->config->settings.history));
}

// True when the history holds the article's Message-ID.
bool AlreadyTossed(TossRun* run, bool* tossed, gw::Failure* failure) {
  *tossed = false;
  const std::string& id = run->article.message_id;
  if (run->history == nullptr || id.empty()) return true;
  int err = 0;
  if (!InHistory(run->history, id, tossed, &err)) {
    return HistoryFailed(run, kExitInput, "Error reading", err, failure);
  }
  return true;
}

// Has the messages written so far put on the disk, then the history.
bool SyncRun(TossRun* run, gw::Failure* failure) {
  if (!SyncMessages(run->messages, failure)) return false;
  int err = 0;
  if (run->history != nullptr && !SyncHistory(run->history, &err)) {
    return HistoryFailed(run, kExitWriteMessage, "Error writing", err, failure);
  }
  return true;
}

// The headers are complete: convert them, choose the targets and begin the
// messages.  Mail whose message cannot be begun keeps its file.
bool DecideArticle(TossRun* run, gw::KeepFile* keep, gw::Failure* failure) {
  const TosserSettings& s = run->config->settings;
  TosserArticle& a = run->article;
  const bool news = a.kind == ArticleKind::kNews;
  std::string shown;
  ConvertHeaders(run->rules, &a, s.verbose ? &shown : nullptr);
  if (news && s.verbose) {
    host::ConsoleLine(shown + " (Len =" + a.announced_length + ")");
    if (a.cancel) {
      host::ConsoleLine(std::string(kIndent) + "Cancellation message received");
    }
  }
  bool tossed = false;
  if (!AlreadyTossed(run, &tossed, failure)) return false;
  if (tossed) {
    if (s.verbose) {
      host::ConsoleLine(std::string(kIndent) +
                        "Duplicate message discarded (already tossed)!");
    }
    a.targets.clear();
    if (s.summary) ++run->discarded;
    return true;
  }
  const Routing routing = ChooseTargets(s, run->config->areas, &a);
  if (routing == Routing::kOversized) {
    gw::ReportError(run->log,
                    gw::OversizedHeaderMessage(run->reader->file_name));
  }
  if (routing == Routing::kDuplicate && s.verbose) {
    host::ConsoleLine(std::string(kIndent) +
                      "Duplicate message discarded (we are already in Path "
                      "line)!");
  }
  if (a.targets.empty()) {
    if (s.summary) ++run->discarded;
    return true;
  }
  if (!StartMessages(&run->write, &a, run->messages, &run->article_keep,
                     failure)) {
    return Discarded(run);
  }
  if (!news && !AnyOpen(*run->messages) && !run->article_keep.keep) {
    gw::ReportError(run->log, "Mail in " + run->reader->file_name +
                                  " could not be written - file kept");
    run->article_keep = {true, kExitWriteMessage};
  }
  if (s.charset != nullptr && AnyOpen(*run->messages)) StartBoardText(run);
  Merge(run->article_keep, keep);
  return true;
}

// The file ended inside a news article: what was written of it goes, and
// the file stays to be read again once its writer has completed it.
void KeepCutFile(TossRun* run, gw::KeepFile* keep) {
  run->mime_open = false;
  DiscardMessages(run->messages);
  gw::ReportError(run->log, "File " + run->reader->file_name +
                                " ends inside an article - file kept");
  keep->keep = true;
}

// The article's messages are complete: they are closed and its Message-ID
// goes into the history.  An article some message of which could not be
// written keeps its file and stays out of the history, so that the next run
// tosses it again.
bool EndArticle(TossRun* run, gw::KeepFile* keep, gw::Failure* failure) {
  const bool written = AnyOpen(*run->messages);
  if (run->mime_open) {
    gw::FinishMimeText(&run->mime);
    run->mime_open = false;
    if (run->mime_failed) {
      run->mime_open = true;
      return MimeWritten(run, failure);
    }
  }
  if (!CloseMessages(&run->write, run->messages, &run->article_keep, failure)) {
    return Discarded(run);
  }
  Merge(run->article_keep, keep);
  const std::string& id = run->article.message_id;
  if (!written || run->article_keep.keep || run->history == nullptr ||
      id.empty()) {
    return true;
  }
  int err = 0;
  if (!AddToHistory(run->history, id, &err)) {
    return HistoryFailed(run, kExitWriteMessage, "Error writing", err, failure);
  }
  return !HistoryWantsSync(*run->history) || SyncRun(run, failure);
}

// A body line, or a run of them, or a piece of one.
bool WriteBody(TossRun* run, const gw::BatchEvent& ev, gw::Failure* failure) {
  if (run->mime_open) {
    gw::FeedMimeText(&run->mime, ev.partial ? ev.line : ev.line_lf);
    return MimeWritten(run, failure);
  }
  if (ev.partial) {
    return WriteBodyPiece(run->messages, ev.line, failure) || Discarded(run);
  }
  return WriteBodyLines(run->messages, ev.line_lf, failure) || Discarded(run);
}

// One event of the inbound file.  Body lines may come as runs of whole
// lines (the reader's body_runs).
bool TossEvent(TossRun* run, const gw::BatchEvent& ev, gw::KeepFile* keep,
               gw::Failure* failure) {
  const bool news = run->article.kind == ArticleKind::kNews;
  switch (ev.kind) {
    case gw::BatchEventKind::kStartOfArticle:
      if (!EndArticle(run, keep, failure)) return false;
      StartArticle(run, ev);
      return true;
    case gw::BatchEventKind::kEndOfHeaders:
      run->article.oversized = ev.oversized;
      if (!DecideArticle(run, keep, failure)) return false;
      return !news || ev.remaining > 0 || EndArticle(run, keep, failure);
    case gw::BatchEventKind::kBodyLine:
      if (!WriteBody(run, ev, failure)) return false;
      if (ev.partial) return true;
      return !news || ev.remaining > 0 || EndArticle(run, keep, failure);
    case gw::BatchEventKind::kEndOfBatch:
      if (ev.cut_short && news) {
        KeepCutFile(run, keep);
        return true;
      }
      return EndArticle(run, keep, failure);
  }
  return true;
}

}  // namespace

void PrepareRun(TosserConfig* config, gw::GatewayLog* log,
                gw::ArticleReader* reader, MessageSet* messages, TossRun* run) {
  const TosserSettings& s = config->settings;
  run->config = config;
  run->log = log;
  run->reader = reader;
  run->messages = messages;
  run->rules = MakeHeaderRules(*config, log->month_string);
  run->write.settings = &s;
  run->write.areas = &config->areas;
  run->write.log = log;
  run->write.news_kludges = NewsKludgeLines(s.kludges);
  run->write.mail_kludges =
      MailKludgeLines(s.mail_from_address, s.mail_to_address);
  if (s.charset != nullptr) {
    run->write.news_kludges += gw::ChrsLine(*s.charset);
    run->write.mail_kludges += gw::ChrsLine(*s.charset);
  }
  gw::WireArticleReader(reader, log, s.kill_cr, s.header_lines,
                        s.mail_path.empty() ? "" : s.mail_pattern);
  gw::InboundCycle& c = run->cycle;
  c.log = log;
  c.reader = reader;
  c.in_buffer = s.in_buffer;
  c.verbose = s.verbose;
  c.log_processing = s.summary;
  c.no_article = "No news batch or mail found in ";
  c.input_exit_code = kExitInput;
  c.on_event = [run](const gw::BatchEvent& ev, gw::KeepFile* keep,
                     gw::Failure* failure) {
    return TossEvent(run, ev, keep, failure);
  };
  c.abandon = [run] {
    run->mime_open = false;
    DiscardMessages(run->messages);
  };
  c.sync = [run](gw::Failure* failure) { return SyncRun(run, failure); };
  c.after_file = [run] {
    if (run->config->settings.summary) LogFileSummary(run);
  };
}

bool TossFile(TossRun* run, const std::string& directory,
              const std::string& name, gw::Failure* failure) {
  gw::InboundResult result;
  if (!gw::HandleInboundFile(run->cycle, directory, name, &result, failure)) {
    return false;
  }
  if (result.exit_code != 0) run->log->exit_code = result.exit_code;
  return true;
}

bool OpenRunHistory(TossRun* run, MessageHistory* history,
                    gw::Failure* failure) {
  const TosserSettings& s = run->config->settings;
  if (s.history.empty()) return true;
  int err = 0;
  std::string detail;
  const int64_t today = DayOf(host::WallClockNs() / 1000000000);
  if (!OpenHistory(s.history, s.history_days, today, history, &err, &detail)) {
    return gw::Fail(failure, kExitInput,
                    gw::ErrMessage(err, "Can't open history file " + s.history +
                                            " (" + detail + ")"));
  }
  run->history = history;
  return true;
}

void LogFileSummary(TossRun* run) {
  gw::GatewayLog* log = run->log;
  for (TossAreaEntry& e : run->config->areas.entries) {
    if (e.count <= 0) continue;
    log->flag = ":";
    log->message = gw::DecimalText(e.count) + " message" +
                   (e.count == 1 ? "" : "s") + " to " + e.name;
    gw::LogLine(log);
    e.count = 0;
  }
  if (run->discarded > 0) {
    std::string n = gw::DecimalText(run->discarded);
    if (n.size() < 5) n.insert(0, 5 - n.size(), ' ');
    log->flag = ":";
    log->message = "Discarded" + n + " duplicate or bad message" +
                   (run->discarded == 1 ? "" : "s");
    gw::LogLine(log);
    run->discarded = 0;
  }
}

}  // namespace quellin
