#include "tosser/message_set.h"

#include <algorithm>

#include "common/stored_message.h"
#include "common/text.h"
#include "tosser/outside_text.h"

namespace quellin {

namespace {

// Staged text is written out once it holds this much.
constexpr size_t kStageLimit = 64 * 1024;

bool WriteFailed(gw::Failure* f, int err) {
  return gw::Fail(f, kExitWriteMessage,
                  gw::ErrMessage(err, "Error while writing message"));
}

// Writes the staged text to every open message.
bool Flush(MessageSet* set, gw::Failure* f) {
  if (set->staged.empty()) return true;
  for (size_t k = 0; k < set->targets; ++k) {
    if (!set->open[k]) continue;
    int err = 0;
    if (!host::Write(&set->messages[k]->file, set->staged, &err)) {
      return WriteFailed(f, err);
    }
  }
  set->staged.clear();
  return true;
}

bool StageDone(MessageSet* set, gw::Failure* f) {
  return set->staged.size() < kStageLimit || Flush(set, f);
}

// Stages outside text with its control-A bytes defused.
void StageOutside(MessageSet* set, std::string_view text) {
  const size_t at = set->staged.size();
  set->staged.append(text);
  DefuseKludgeMarks(set->staged.data() + at, text.size());
}

bool StagePendingSpaces(MessageSet* set, gw::Failure* f) {
  while (set->pending_spaces > 0) {
    const size_t n = size_t(std::min<int64_t>(set->pending_spaces, 4096));
    set->staged.append(n, ' ');
    set->pending_spaces -= int64_t(n);
    if (!StageDone(set, f)) return false;
  }
  return true;
}

size_t TrimmedLength(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// A message path as quellin's messages show it: a DOS path wholly
// upper-cased, a Linux path as it is (upper-cased, it would name a file
// that does not exist).
std::string ShownPath(const std::string& path) {
  return host::IsDosPath(path) ? gw::UpperCase(path) : path;
}

void Prepare(MessageSet* set, size_t targets) {
  while (set->messages.size() < targets) {
    set->messages.push_back(std::make_unique<gw::NewMessage>());
  }
  set->areas.assign(std::max(set->areas.size(), targets), nullptr);
  set->open.assign(std::max(set->open.size(), targets), 0);
  set->targets = targets;
  set->open_count = 0;
  set->staged.clear();
  set->pending_spaces = 0;
}

void KeepInbound(gw::KeepFile* keep) {
  keep->keep = true;
  keep->exit_code = kExitWriteMessage;
}

void ReportFull(WriteContext* w, TossAreaEntry* e) {
  if (e->full) return;
  e->full = true;
  gw::ReportError(w->log, "Area full: " + e->directory);
}

void ReportUnwritable(WriteContext* w, TossAreaEntry* e, int number, int err) {
  if (e->unwritable) return;
  e->unwritable = true;
  const std::string name = gw::MessageFileName(e->directory, number);
  gw::ReportError(
      w->log, gw::ErrMessage(err, "Can't create message " + ShownPath(name)));
}

enum class AreaReady {
  kReady,    // *number is the number of its next message
  kMissing,  // its directory does not exist (reported)
  kFull,     // its numbers are used up
  kFailed,   // a fatal failure
};

// The number the next message of area `e` is to get.  At the area's first
// message of the run its directory is searched, what a killed run left is
// removed and, for news, its high-water mark is made sure of.
AreaReady ReadyArea(WriteContext* w, const TosserArticle& article,
                    TossAreaEntry* e, int* number, gw::Failure* failure) {
  if (e->full) return AreaReady::kFull;
  const std::string& dir = e->directory;
  if (e->last_number != 0) {
    *number = e->last_number + 1;
    return *number > gw::kHighestMessageNumber ? AreaReady::kFull
                                               : AreaReady::kReady;
  }
  int highest = 0;
  if (gw::FindHighestMessage(dir, &highest) == gw::ListResult::kNoDirectory) {
    gw::ReportError(w->log, "Invalid message path " + dir);
    return AreaReady::kMissing;
  }
  if (highest >= gw::kHighestMessageNumber) return AreaReady::kFull;
  gw::RemoveAbandonedMessages(dir);
  *number = highest + 1;
  if (article.kind != ArticleKind::kNews) return AreaReady::kReady;
  int err = 0;
  switch (gw::EnsureHighWaterMark(
      dir, article.header, kProgramName,
      std::string(kProgramName) + " MS-DOS v" + std::string(kVersion),
      w->log->month_string, &err)) {
    case gw::HighWaterMarkResult::kOpenFailed:
      gw::Fail(
          failure, kExitInput,
          gw::ErrMessage(err, "Can't open file " + ShownPath(dir + "1.MSG")));
      return AreaReady::kFailed;
    case gw::HighWaterMarkResult::kWriteFailed:
      WriteFailed(failure, err);
      return AreaReady::kFailed;
    default:
      return AreaReady::kReady;
  }
}

// A full area's target goes to the bad messages area, when there is one
// that is not full and does not have the article already.
bool ToBadMessages(const WriteContext& w, TosserArticle* article, size_t k) {
  if (w.settings->bad_msg.empty()) return false;
  if (Area(*w.areas, kBadMessagesArea).full) return false;
  for (int t : article->targets) {
    if (t == kBadMessagesArea) return false;
  }
  article->targets[k] = kBadMessagesArea;
  return true;
}

}  // namespace

std::string MailKludgeLines(const gw::FidoAddress& from,
                            const gw::FidoAddress& to) {
  std::string lines;
  if (to.zone != from.zone && to.zone != 0 && from.zone != 0) {
    lines += "\x01INTL " + gw::DecimalText(to.zone) + ":" +
             gw::DecimalText(to.net) + "/" + gw::DecimalText(to.node) + " " +
             gw::DecimalText(from.zone) + ":" + gw::DecimalText(from.net) +
             "/" + gw::DecimalText(from.node) + "\r";
  }
  if (from.point != 0)
    lines +=
        "\x01"
        "FMPT " +
        gw::DecimalText(from.point) + "\r";
  if (to.point != 0) lines += "\x01TOPT " + gw::DecimalText(to.point) + "\r";
  return lines;
}

std::string NewsKludgeLines(const std::vector<std::string>& kludges) {
  std::string lines;
  for (const std::string& k : kludges) lines += "\x01" + k + "\r";
  return lines;
}

bool StartMessages(WriteContext* w, TosserArticle* article, MessageSet* set,
                   gw::KeepFile* keep, gw::Failure* failure) {
  const bool news = article->kind == ArticleKind::kNews;
  Prepare(set, article->targets.size());
  // The text every message begins with.
  std::string head;
  article->header.EncodeTo(&head);
  head += news ? w->news_kludges : w->mail_kludges;
  const size_t kludge_end = head.size();
  for (int i = 0; i < article->headers->count; ++i) {
    head += article->headers->lines[size_t(i)];
  }
  DefuseKludgeMarks(head.data() + kludge_end, head.size() - kludge_end);
  head += '\r';

  for (size_t k = 0; k < set->targets; ++k) {
    TossAreaEntry* e = &Area(w->areas, article->targets[k]);
    if (e->unwritable) {
      KeepInbound(keep);
      continue;
    }
    int number = 0;
    switch (ReadyArea(w, *article, e, &number, failure)) {
      case AreaReady::kReady:
        break;
      case AreaReady::kMissing:
        continue;
      case AreaReady::kFull:
        ReportFull(w, e);
        if (ToBadMessages(*w, article, k)) {
          --k;  // the same target again, now the bad messages area
        } else {
          KeepInbound(keep);
        }
        continue;
      case AreaReady::kFailed:
        DiscardMessages(set);
        return false;
    }
    gw::NewMessage* m = set->messages[k].get();
    int err = 0;
    if (gw::CreateMessage(e->directory, number, news ? 2 : 1, m, &err) !=
        gw::CreateResult::kCreated) {
      ReportUnwritable(w, e, number, err);
      KeepInbound(keep);
      continue;
    }
    // Taken by this message; the next one of the area gets the number after.
    e->last_number = m->number;
    set->areas[k] = e;
    if (std::find(set->unsynced_dirs.begin(), set->unsynced_dirs.end(),
                  e->directory) == set->unsynced_dirs.end()) {
      set->unsynced_dirs.push_back(e->directory);
    }
    if (w->settings->verbose) {
      host::ConsoleLine(
          "            Tossing message to " +
          ShownPath(gw::MessageFileName(e->directory, m->number)));
    }
    set->open[k] = 1;
    ++set->open_count;
    if (w->settings->summary) ++e->count;
  }
  // Every message begins the same: written with the first body block.
  if (AnyOpen(*set)) set->staged = std::move(head);
  return StageDone(set, failure);
}

bool WriteBodyPiece(MessageSet* set, std::string_view piece, gw::Failure* f) {
  if (!AnyOpen(*set)) return true;
  const size_t n = TrimmedLength(piece);
  if (n > 0) {
    if (!StagePendingSpaces(set, f)) return false;
    StageOutside(set, piece.substr(0, n));
  }
  set->pending_spaces += int64_t(piece.size() - n);
  return StageDone(set, f);
}

bool WriteBodyLines(MessageSet* set, std::string_view lines_lf,
                    gw::Failure* f) {
  if (!AnyOpen(*set)) return true;
  // Most runs hold nothing to defuse: one look at the whole run spares a
  // look at each line.
  const bool defuse = NeedsDefusing(lines_lf);
  while (!lines_lf.empty()) {
    size_t lf = lines_lf.find('\n');
    if (lf == std::string_view::npos) lf = lines_lf.size();
    const std::string_view line = lines_lf.substr(0, lf);
    const size_t n = TrimmedLength(line);
    if (n > 0) {
      if (!StagePendingSpaces(set, f)) return false;
      if (defuse) {
        StageOutside(set, line.substr(0, n));
      } else {
        set->staged.append(line.substr(0, n));
      }
    }
    set->pending_spaces = 0;
    set->staged.push_back('\r');
    if (!StageDone(set, f)) return false;
    lines_lf.remove_prefix(std::min(lines_lf.size(), lf + 1));
  }
  return true;
}

bool CloseMessages(WriteContext* w, MessageSet* set, gw::KeepFile* keep,
                   gw::Failure* failure) {
  if (!Flush(set, failure)) return false;
  for (size_t k = 0; k < set->targets; ++k) {
    if (!set->open[k]) continue;
    gw::NewMessage* m = set->messages[k].get();
    TossAreaEntry* e = set->areas[k];
    set->open[k] = 0;
    --set->open_count;
    int err = 0;
    switch (gw::FinishMessage(m, &err)) {
      case gw::CreateResult::kCreated:
        // Another program may have taken its number meanwhile.
        e->last_number = std::max(e->last_number, m->number);
        break;
      case gw::CreateResult::kAreaFull:
        ReportFull(w, e);
        KeepInbound(keep);
        break;
      case gw::CreateResult::kFailed:
        ReportUnwritable(w, e, m->number, err);
        KeepInbound(keep);
        break;
    }
  }
  set->targets = 0;
  return true;
}

void DiscardMessages(MessageSet* set) {
  for (size_t k = 0; k < set->targets; ++k) {
    if (!set->open[k]) continue;
    gw::DropMessage(set->messages[k].get());
    set->open[k] = 0;
  }
  set->open_count = 0;
  set->targets = 0;
  set->staged.clear();
}

}  // namespace quellin
