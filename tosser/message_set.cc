#include "tosser/message_set.h"

#include <algorithm>

#include "common/host_paths.h"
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
    if (!host::Write(set->files[k].get(), set->staged, &err)) {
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
  while (set->files.size() < targets) {
    set->files.push_back(std::make_unique<host::File>());
  }
  set->names.resize(std::max(set->names.size(), targets));
  set->open.assign(std::max(set->open.size(), targets), 0);
  set->targets = targets;
  set->open_count = 0;
  set->staged.clear();
  set->pending_spaces = 0;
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

bool StartMessages(WriteContext* w, const TosserArticle& article,
                   MessageSet* set, gw::Failure* failure) {
  const bool news = article.kind == ArticleKind::kNews;
  Prepare(set, article.targets.size());
  // The text every message begins with.
  std::string head;
  article.header.EncodeTo(&head);
  head += news ? w->news_kludges : w->mail_kludges;
  const size_t kludge_end = head.size();
  for (int i = 0; i < article.headers->count; ++i) {
    head += article.headers->lines[size_t(i)];
  }
  DefuseKludgeMarks(head.data() + kludge_end, head.size() - kludge_end);
  head += '\r';

  for (size_t k = 0; k < set->targets; ++k) {
    TossAreaEntry& e = Area(w->areas, article.targets[k]);
    const std::string& dir = e.directory;
    int number;
    if (e.last_number == 0) {
      int highest = 0;
      if (gw::FindHighestMessage(dir, &highest) ==
          gw::ListResult::kNoDirectory) {
        gw::ReportError(w->log, "Invalid message path " + dir);
        continue;
      }
      number = highest + 1;
      if (news) {
        int err = 0;
        switch (gw::EnsureHighWaterMark(
            dir, article.header, kProgramName,
            std::string(kProgramName) + " MS-DOS v" + std::string(kVersion),
            w->log->month_string, &err)) {
          case gw::HighWaterMarkResult::kOpenFailed:
            return gw::Fail(failure, kExitInput,
                            gw::ErrMessage(err, "Can't open file " +
                                                    ShownPath(dir + "1.MSG")));
          case gw::HighWaterMarkResult::kWriteFailed:
            return WriteFailed(failure, err);
          default:
            break;
        }
      }
    } else {
      number = e.last_number + 1;
    }
    host::File* f = set->files[k].get();
    int created = number;
    const gw::CreateResult r =
        gw::CreateMessage(dir, number, news ? 2 : 1, f, &created);
    if (r != gw::CreateResult::kAreaFull) e.last_number = created;
    if (r != gw::CreateResult::kCreated) continue;
    set->names[k] = gw::MessageFileName(dir, created);
    if (std::find(set->unsynced_dirs.begin(), set->unsynced_dirs.end(), dir) ==
        set->unsynced_dirs.end()) {
      set->unsynced_dirs.push_back(dir);
    }
    if (w->settings->verbose) {
      host::ConsoleLine("            Tossing message to " +
                        ShownPath(set->names[k]));
    }
    set->open[k] = 1;
    ++set->open_count;
    if (w->settings->summary) ++e.count;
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

bool CloseMessages(MessageSet* set, gw::Failure* failure) {
  if (!Flush(set, failure)) return false;
  for (size_t k = 0; k < set->targets; ++k) {
    if (!set->open[k]) continue;
    int err = 0;
    if (!host::Close(set->files[k].get(), &err)) {
      return WriteFailed(failure, err);
    }
    set->open[k] = 0;
    --set->open_count;
  }
  set->targets = 0;
  return true;
}

void DiscardMessages(MessageSet* set) {
  for (size_t k = 0; k < set->targets; ++k) {
    if (!set->open[k]) continue;
    int err = 0;
    host::Close(set->files[k].get(), &err);
    host::DeleteFile(set->names[k], &err);
    set->open[k] = 0;
  }
  set->open_count = 0;
  set->targets = 0;
  set->staged.clear();
}

}  // namespace quellin
