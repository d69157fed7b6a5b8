#include "exporter/message_rewrite.h"

#include <algorithm>

#include "common/text.h"
#include "exporter/area_scan.h"

namespace ferrit {

namespace {

// Every occurrence of `from` replaced by `to`, again and again until none
// is left.
void ReplaceAll(std::string* s, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = s->find(from, at)) != std::string::npos) {
    s->replace(at, from.size(), to);
    at = at > 0 ? at - 1 : 0;
  }
}

// 1-based position of the CR that starts the tear line, 0 when none.
size_t TearPosition(std::string_view text) {
  const size_t a = text.rfind("\r--- ");
  const size_t b = text.rfind("\r---\r");
  size_t p = 0;
  if (a != std::string_view::npos) p = a + 1;
  if (b != std::string_view::npos) p = std::max(p, b + 1);
  return p;
}

// The position after the leading ^A lines (0-based).
size_t InsertionPoint(std::string* text) {
  size_t at = 0;
  while (at < text->size() && (*text)[at] == '\x01') {
    size_t cr = text->find('\r', at);
    if (cr == std::string::npos) {
      *text += '\r';
      cr = text->size() - 1;
    }
    at = cr + 1;
    if (at < text->size() && (*text)[at] == '\n') ++at;
  }
  return at;
}

}  // namespace

std::string FoldReferences(std::string_view references) {
  std::string r(references);
  size_t limit = 78;
  size_t floor = 0;
  while (r.size() > limit) {
    // Last space before position `limit` (1-based positions).
    size_t k = 0;
    for (size_t p = limit - 1; p >= 1; --p) {
      if (r[p - 1] == ' ') {
        k = p;
        break;
      }
    }
    if (k <= floor) break;
    r = gw::TrimRight(std::string_view(r).substr(0, k - 1)) + "\r" +
        r.substr(k - 1);
    limit = k + 79;
    floor = k + 1;
  }
  r += '\r';
  return r;
}

RewrittenText RewriteText(
    std::string_view raw, const ExporterSettings& s, const RewriteInput& in,
    const std::function<void(std::string*)>& apply_marker) {
  RewrittenText out;
  std::string& text = out.text;
  text = gw::CutAtNul(raw);
  for (char& ch : text) {
    if (ch == '\n' || ch == '\x8d') ch = '\r';
  }
  ReplaceAll(&text, " \r", "\r");
  if (in.gated || s.strip_tear) {
    const size_t p = TearPosition(text);
    if (p > 0) {
      out.tail = text.substr(p);
      text.resize(p);
      ReplaceAll(&out.tail, "\r\r", "\r");
    }
  }
  apply_marker(&text);
  if (text.empty() || text.back() != '\r') text += '\r';
  while (text.size() >= 2 && text[text.size() - 2] == '\r') text.pop_back();

  const size_t at = InsertionPoint(&text);
  const bool empty_line_follows = at < text.size() && text[at] == '\r';
  std::string block;
  if (s.keep_path) block.append(in.path_line).append("\r");
  block.append("Newsgroups: ").append(in.newsgroups).append("\r");
  if (in.subject.size() > 71 || s.keep_subject) {
    block.append("Subject: ").append(in.subject).append("\r");
  }
  block.append(in.message_id_line).append("\r");
  block.append(in.from_line).append("\r");
  block.append(in.date_line).append("\r");
  if (!in.references.empty()) block += FoldReferences(in.references);
  if (in.sender_on && !s.sender_line.empty()) {
    block.append(s.sender_line).append("\r");
  }
  block += s.organization_cr;
  block.append("Lines:").append(gw::SignPaddedDecimal(in.line_count));
  block.append(empty_line_follows ? "\r" : "\r\r");
  text.insert(at, block);
  text.append(in.signature);
  return out;
}

gw::StoredMessageHeader RewrittenHeader(const gw::StoredMessageHeader& h) {
  gw::StoredMessageHeader r = h;
  gw::SetField(&r.to_name, "All");
  r.attribute = static_cast<int16_t>(r.attribute | gw::kAttrSent);
  return r;
}

namespace {

bool RewriteFailed(int err, const std::string& path, gw::Failure* failure) {
  return gw::Fail(failure, kExitOutput,
                  gw::ErrMessage(err, "Error writing output file " + path));
}

}  // namespace

bool WriteRewrite(ExportMessage* message, const gw::StoredMessageHeader& header,
                  const RewrittenText& rewritten, std::string_view newsgroups,
                  PendingRewrite* pending, gw::Failure* failure) {
  int err = 0;
  host::Close(message->file, &err);
  const std::string beside =
      message->directory + gw::DecimalText(message->number) + ".$$$";
  std::string bytes;
  bytes.reserve(gw::StoredMessageHeader::kEncodedLength +
                rewritten.text.size() + rewritten.tail.size());
  header.EncodeTo(&bytes);
  bytes += rewritten.text;
  bytes += rewritten.tail;
  host::File f;
  if (!host::Open(beside, host::OpenMode::kTruncate, &f, &err) ||
      !host::Write(&f, bytes, &err) || !host::Close(&f, &err)) {
    int ignored = 0;
    host::Close(&f, &ignored);
    host::DeleteFile(beside, &ignored);
    return RewriteFailed(err, message->path, failure);
  }
  pending->beside = beside;
  pending->path = message->path;
  pending->directory = message->directory;
  pending->newsgroup = message->newsgroup;
  pending->newsgroups = std::string(newsgroups);
  pending->header = header;
  pending->text = rewritten.text;
  return true;
}

bool PutRewrites(std::vector<PendingRewrite>* pending,
                 const CopyContext* copies, gw::Failure* failure) {
  for (size_t k = 0; k < pending->size(); ++k) {
    const PendingRewrite& r = (*pending)[k];
    int err = 0;
    if (!host::ReplaceFile(r.beside, r.path, &err)) {
      const std::string path = r.path;
      pending->erase(pending->begin(), pending->begin() + k);
      DropRewrites(pending);
      return RewriteFailed(err, path, failure);
    }
    if (copies != nullptr) {
      CopyToAreas(*copies, r.newsgroup, r.newsgroups, r.header, r.text);
    }
  }
  pending->clear();
  return true;
}

bool MarkExported(ArticleOutput* out, std::vector<PendingRewrite>* pending,
                  const CopyContext* copies, gw::Failure* failure) {
  if (pending->empty()) return true;
  if (!SyncOutput(out, failure)) {
    DropRewrites(pending);
    return false;
  }
  std::vector<std::string> dirs;
  for (const PendingRewrite& r : *pending) {
    if (std::find(dirs.begin(), dirs.end(), r.directory) == dirs.end()) {
      dirs.push_back(r.directory);
    }
  }
  int err = 0;
  if (!host::SyncFileSystems(dirs, &err)) {
    const std::string path = pending->front().path;
    DropRewrites(pending);
    return RewriteFailed(err, path, failure);
  }
  return PutRewrites(pending, copies, failure);
}

void DropRewrites(std::vector<PendingRewrite>* pending) {
  for (const PendingRewrite& r : *pending) {
    int ignored = 0;
    host::DeleteFile(r.beside, &ignored);
  }
  pending->clear();
}

void CopyToAreas(const CopyContext& c, std::string_view current_newsgroup,
                 std::string_view newsgroups,
                 const gw::StoredMessageHeader& header, std::string_view text) {
  gw::StoredMessageHeader copy = header;
  copy.reply_to = 0;
  copy.next_reply = 0;
  std::string bytes;
  copy.EncodeTo(&bytes);
  bytes += text;
  size_t start = 0;
  while (start <= newsgroups.size()) {
    size_t comma = newsgroups.find(',', start);
    if (comma == std::string_view::npos) comma = newsgroups.size();
    const std::string item = gw::Trim(newsgroups.substr(start, comma - start));
    start = comma + 1;
    if (item == current_newsgroup) continue;
    const int k = FindArea(*c.areas, item);
    if (k < 0) continue;
    AreaEntry& area = (*c.areas)[k];
    if (area.state == 0) LookAtArea(&area, c.log, c.last_file_count);
    if (area.state <= 0 || area.state >= gw::kHighestMessageNumber) continue;
    host::File f;
    int number = 0;
    const gw::CreateResult made =
        gw::CreateMessage(area.directory, area.state + 1, 2, &f, &number);
    if (made == gw::CreateResult::kAreaFull) continue;
    area.state = static_cast<int16_t>(number);
    if (made != gw::CreateResult::kCreated) continue;
    int err = 0;
    if (!host::Write(&f, bytes, &err) || !host::Close(&f, &err)) {
      int ignored = 0;
      host::Close(&f, &ignored);
      host::DeleteFile(gw::MessageFileName(area.directory, number), &ignored);
    }
  }
}

}  // namespace ferrit
