/*
 * Builds the rewritten text of an exported message and plans its copies into other areas.
 * RewriteText turns the raw text into CR-ended lines with CrLines and splits off the tail that
 * TearPosition finds. It then lets the caller add the reply banner and inserts the header block at
 * the point that InsertionPoint finds after the leading ^A lines. FoldReferences breaks a long
 * References line for that block. PlanCopies advances the areas' state numbers, so that later
 * calls do not reuse them.
 */
#include "exporter/message_rewrite.h"

#include <algorithm>

#include "common/text.h"
#include "exporter/area_scan.h"
#include "exporter/byte_scan.h"

namespace ferrit {

namespace {

// Room for the header lines put into a rewritten text.
constexpr size_t kHeaderRoom = 512;

// The text up to its first NUL with every LF (and soft return, when 0x8D
// is one) made a CR and the spaces that stand before a CR removed.
std::string CrLines(std::string_view raw, bool soft_return) {
  std::string t;
  t.reserve(raw.size() + kHeaderRoom);
  // may_hold screens a 64-bit word for any byte that could be special (the test for bytes up to CR
  // covers NUL, LF and CR); special decides for a single byte.
  auto may_hold = [soft_return](uint64_t w) {
    return HasByteBelow(w, '\r' + 1) || (soft_return && HasByte(w, 0x8D));
  };
  auto special = [soft_return](uint8_t c) {
    return c == '\0' || c == '\r' || c == '\n' || (soft_return && c == 0x8D);
  };
  size_t i = 0;
  while (i < raw.size()) {
    const size_t j = EndOfRun(raw, i, may_hold, special);
    t.append(raw.substr(i, j - i));
    if (j == raw.size() || raw[j] == '\0') break;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    t.push_back('\r');
    i = j + 1;
  }
  return t;
}

// 1-based position of the CR that starts the tear line, 0 when none.
size_t TearPosition(std::string_view text) {
  // The later of a tear line with text and a bare tear line wins. a+1 is both the 1-based position
  // of the CR and the 0-based index of the dashes, so the caller cuts the tail there while the
  // text keeps the CR.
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
    // p runs from limit-1 down to 1, so k is the 1-based position of the last space that stands
    // before column limit.
    for (size_t p = limit - 1; p >= 1; --p) {
      if (r[p - 1] == ' ') {
        k = p;
        break;
      }
    }
    if (k <= floor) break;
    r = gw::TrimRight(std::string_view(r).substr(0, k - 1)) + "\r" +
        r.substr(k - 1);
    // The new line starts with the space at 0-based k, so the next break may come about 79
    // characters on, and floor keeps that leading space from being found again. For 100 characters
    // with a space at 60, k is 60 and limit becomes 139, so the 101 characters left end the loop.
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
  text = CrLines(raw, in.soft_return);
  if (in.gated || s.strip_tear) {
    const size_t p = TearPosition(text);
    if (p > 0) {
      std::string& tail = out.tail;
      tail = text.substr(p);
      text.resize(p);
      // Empty lines go: every run of CRs becomes one.
      tail.erase(
          std::unique(tail.begin(), tail.end(),
                      [](char a, char b) { return a == '\r' && b == a; }),
          tail.end());
    }
  }
  apply_marker(&text);
  // Exactly one CR ends the text after the marker, so the signature appended later starts on a
  // line of its own.
  if (text.empty() || text.back() != '\r') text += '\r';
  while (text.size() >= 2 && text[text.size() - 2] == '\r') text.pop_back();

  const size_t at = InsertionPoint(&text);
  // When the body already opens with an empty line, Lines gets one CR instead of two, so no second
  // empty line appears.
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

gw::StoredMessageHeader CopyHeader(const gw::StoredMessageHeader& rewritten) {
  gw::StoredMessageHeader copy = rewritten;
  copy.reply_to = 0;
  copy.next_reply = 0;
  return copy;
}

void PlanCopies(const CopyContext& c, std::string_view current_newsgroup,
                std::string_view newsgroups, std::vector<std::string>* paths) {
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
    // Only a positive state below the highest message number lets the loop below hand out a
    // number.
    if (area.state == 0) LookAtArea(&area, c.log, c.last_file_count);
    // Each number tried is used up; the highest number ends the copies.
    while (area.state > 0 && area.state < gw::kHighestMessageNumber) {
      ++area.state;
      std::string path = gw::NewMessageFileName(area.directory, area.state);
      // A number whose file already exists is skipped but stays used up.
      if (!host::FileMissing(path)) continue;
      paths->push_back(std::move(path));
      break;
    }
  }
}

}  // namespace ferrit
