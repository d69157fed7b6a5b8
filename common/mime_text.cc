/*
 * Turns the events of a MimeReader into board text. StartMimeText connects the reader's callbacks
 * to BeginMultipart, EndMultipart, BeginLeaf, LeafText and EndLeaf, then FeedMimeText and
 * FinishMimeText drive the reader. Each open multipart has a Level, and its sink says where its
 * content goes: straight to `out`, dropped, or into the held buffer of a level. An alternative
 * takes its first text/plain child. Until that child comes, it may hold one HTML or multipart
 * candidate, which is written out at the alternative's end, or passed on once it grows beyond
 * kMaxHeldAlternative.
 */
#include "common/mime_text.h"

#include "common/text.h"

namespace gw {

namespace {

// A multipart that reaches here as a leaf (the reader makes one of a multipart without a boundary)
// is shown as plain text and counts as the plain choice of an alternative.
bool IsPlainText(const MimePart& part) {
  return !part.attachment &&
         (part.type == "text/plain" || part.type.rfind("multipart/", 0) == 0);
}

bool IsHtml(const MimePart& part) {
  return !part.attachment && part.type == "text/html";
}

// Declared ahead because Separate and Write call each other through passing levels.
void Write(MimeText* m, int sink, std::string_view text);

// Text for `sink` begins a new line there.
void Separate(MimeText* m, int sink) {
  // at_line_start, set by every Write to out, decides whether a line end is needed, so parts never
  // add blank lines.
  if (sink == MimeText::kToOut) {
    if (!m->at_line_start) Write(m, sink, "\n");
    return;
  }
  if (sink == MimeText::kDropped) return;
  MimeText::Level& level = m->levels[size_t(sink)];
  // A passing level forwards to its parent. A held buffer gets a line end only when it already has
  // text, so a held candidate never starts with an empty line.
  if (level.passing) {
    Separate(m, level.sink);
  } else if (!level.held.empty() && level.held.back() != '\n') {
    level.held.push_back('\n');
  }
}

void Write(MimeText* m, int sink, std::string_view text) {
  if (text.empty() || sink == MimeText::kDropped) return;
  if (sink == MimeText::kToOut) {
    m->out(text);
    m->at_line_start = text.back() == '\n';
    return;
  }
  MimeText::Level& level = m->levels[size_t(sink)];
  if (level.passing) {
    Write(m, level.sink, text);
    return;
  }
  level.held.append(text);
  // chosen is set as well, so later siblings of this alternative, even a text/plain one, are
  // dropped by ChildSink, and passing sends the rest of the candidate on to the parent sink.
  if (level.held.size() > kMaxHeldAlternative) {
    // Too much to hold: the candidate goes out as it comes.
    const std::string held = std::move(level.held);
    level.held.clear();
    level.passing = true;
    level.chosen = true;
    Separate(m, level.sink);
    Write(m, level.sink, held);
  }
}

// Where the content of a new child of the innermost multipart goes.
int ChildSink(MimeText* m, bool plain, bool candidate) {
  // With no open multipart, the leaf or multipart is the body itself and goes straight to out.
  if (m->levels.empty()) return MimeText::kToOut;
  const int index = int(m->levels.size()) - 1;
  MimeText::Level& parent = m->levels.back();
  // Once a multipart is dropped, everything nested in it is dropped too.
  if (parent.sink == MimeText::kDropped) return MimeText::kDropped;
  if (!parent.alternative) return parent.sink;
  if (parent.chosen) return MimeText::kDropped;
  // A plain child wins outright: any held candidate is thrown away. For example, html then plain
  // in an alternative gives only "plain".
  if (plain) {
    parent.chosen = true;
    parent.holding = false;
    parent.held.clear();
    return parent.sink;
  }
  // Only the first candidate is held, in this level's buffer (its index). A second candidate, or a
  // non-candidate such as application/rtf, is dropped.
  if (candidate && !parent.holding) {
    parent.holding = true;
    return index;
  }
  return MimeText::kDropped;
}

// ASCII text without CR, which every step would pass on unchanged.
bool PlainAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
  }
  return true;
}

// Decoded text of the leaf into the board's set, for the leaf's sink.
void LeafText(MimeText* m, std::string_view bytes, bool last) {
  // The fast path passes bytes unchanged only while no decoder, encoder or CR state is pending. It
  // is never used on the last call, which must flush that state.
  if (!last && !m->is_html && !m->cr && m->decoder.held.empty() &&
      m->encoder.held.empty() &&
      m->decoder.mode != TextDecoder::Mode::kConverter && PlainAscii(bytes)) {
    Write(m, m->leaf_sink, bytes);
    return;
  }
  m->utf8.clear();
  DecodeText(&m->decoder, bytes, last, &m->utf8);
  // CR LF and a lone CR end lines.
  std::string normal;
  normal.reserve(m->utf8.size() + 1);
  for (char c : m->utf8) {
    // A CR is carried across calls: "a\r" then "\nb" gives "a\nb", with the LF after the carried
    // CR absorbed.
    if (m->cr) {
      m->cr = false;
      normal.push_back('\n');
      if (c == '\n') continue;
    }
    if (c == '\r') {
      m->cr = true;
      continue;
    }
    normal.push_back(c);
  }
  // A CR at the very end of the leaf still ends a line.
  if (last && m->cr) {
    m->cr = false;
    normal.push_back('\n');
  }
  std::string_view utf8 = normal;
  std::string rendered;
  if (m->is_html) {
    HtmlToText(&m->html, normal, &rendered);
    if (last) FinishHtml(&m->html, &rendered);
    utf8 = rendered;
  }
  m->text.clear();
  EncodeText(&m->encoder, utf8, last, &m->text);
  Write(m, m->leaf_sink, m->text);
}

// A dropped leaf is skipped so the reader does no decoding. A non-text leaf is only counted for
// its attachment line. A text leaf resets the charset, HTML and CR state left by the previous
// leaf.
PartUse BeginLeaf(MimeText* m, const MimePart& part) {
  const bool plain = IsPlainText(part);
  const bool html = IsHtml(part);
  m->leaf_sink = ChildSink(m, plain, html);
  m->leaf_text = plain || html;
  if (m->leaf_sink == MimeText::kDropped) return PartUse::kSkip;
  Separate(m, m->leaf_sink);
  if (!m->leaf_text) return PartUse::kCount;
  SetDecoderCharset(&m->decoder, part.charset);
  m->is_html = html;
  m->html = HtmlText();
  m->cr = false;
  return PartUse::kDecode;
}

void EndLeaf(MimeText* m, const MimePart& part, int64_t size) {
  if (m->leaf_sink == MimeText::kDropped) return;
  if (m->leaf_text) {
    // The empty last call flushes the decoder, the HTML renderer, the encoder and any carried CR.
    LeafText(m, "", true);
    return;
  }
  m->text.clear();
  // size is the decoded byte count the reader passes for a kCount leaf.
  EncodeText(&m->encoder, AttachmentLine(part, size) + "\n", true, &m->text);
  Separate(m, m->leaf_sink);
  Write(m, m->leaf_sink, m->text);
}

void BeginMultipart(MimeText* m, const MimePart& part) {
  MimeText::Level level;
  // A multipart counts as a candidate of an enclosing alternative, so a nested multipart can be
  // held whole.
  level.sink = ChildSink(m, false, true);
  level.alternative = part.type == "multipart/alternative";
  m->levels.push_back(std::move(level));
}

void EndMultipart(MimeText* m) {
  MimeText::Level level = std::move(m->levels.back());
  m->levels.pop_back();
  // The alternative ended without a plain part, so its held candidate is written out now. A
  // passing candidate has already gone out and set chosen.
  if (level.alternative && !level.chosen && level.holding) {
    Separate(m, level.sink);
    Write(m, level.sink, level.held);
  }
}

}  // namespace

std::string AttachmentLine(const MimePart& part, int64_t size) {
  std::string line = "[Attachment not gated: ";
  if (!part.filename.empty()) line += part.filename + ", ";
  // The type is as the part gave it: bytes of any kind.
  line += DecodeToUtf8(part.type, "") + ", " + DecimalText(size) + " bytes]";
  // The blanking keeps the attachment on a single line, whatever bytes the name or type contain.
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return line;
}

void StartMimeText(MimeText* m, const MimePart& body, std::string_view charset,
                   std::function<void(std::string_view)> out) {
  m->out = std::move(out);
  m->at_line_start = true;
  m->levels.clear();
  SetEncoderCharset(&m->encoder, charset);
  // The callbacks keep the pointer `m`, so the MimeText must stay at one address until
  // FinishMimeText.
  m->reader.events.begin_multipart = [m](const MimePart& p) {
    BeginMultipart(m, p);
  };
  m->reader.events.end_multipart = [m](const MimePart&) { EndMultipart(m); };
  m->reader.events.begin_leaf = [m](const MimePart& p) {
    return BeginLeaf(m, p);
  };
  m->reader.events.data = [m](std::string_view bytes) {
    LeafText(m, bytes, false);
  };
  m->reader.events.end_leaf = [m](const MimePart& p, int64_t size) {
    EndLeaf(m, p, size);
  };
  StartMime(&m->reader, body);
}

void FeedMimeText(MimeText* m, std::string_view bytes) {
  FeedMime(&m->reader, bytes);
}

void FinishMimeText(MimeText* m) {
  FinishMime(&m->reader);
  // The text always ends with a line end, even when the last part did not.
  if (!m->at_line_start) Write(m, MimeText::kToOut, "\n");
}

}  // namespace gw
