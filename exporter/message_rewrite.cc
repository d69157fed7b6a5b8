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
  const char soft = in.soft_return ? '\x8d' : '\n';
  for (char& ch : text) {
    if (ch == '\n' || ch == soft) ch = '\r';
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

std::string RewrittenMessage(const gw::StoredMessageHeader& header,
                             const RewrittenText& rewritten) {
  std::string bytes;
  bytes.reserve(gw::StoredMessageHeader::kEncodedLength +
                rewritten.text.size() + rewritten.tail.size());
  header.EncodeTo(&bytes);
  bytes += rewritten.text;
  bytes += rewritten.tail;
  return bytes;
}

void PlanCopies(const CopyContext& c, std::string_view current_newsgroup,
                std::string_view newsgroups,
                const gw::StoredMessageHeader& header, std::string_view text,
                std::vector<JournalRewrite>* copies) {
  gw::StoredMessageHeader copy = header;
  copy.reply_to = 0;
  copy.next_reply = 0;
  std::string bytes;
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
    // Each number tried is used up; the highest number ends the copies.
    while (area.state > 0 && area.state < gw::kHighestMessageNumber) {
      ++area.state;
      std::string path = gw::NewMessageFileName(area.directory, area.state);
      if (!host::FileMissing(path)) continue;
      if (bytes.empty()) {
        copy.EncodeTo(&bytes);
        bytes += text;
      }
      copies->push_back({std::move(path), bytes});
      break;
    }
  }
}

}  // namespace ferrit
