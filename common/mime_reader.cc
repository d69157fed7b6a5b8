/*
 * Streams a message body through a state machine that splits multipart bodies at boundary lines,
 * parses each part's headers and decodes leaf content (identity, quoted-printable, base64) into
 * events. FeedMime takes bytes in arbitrary chunks; TakePiece holds a line whole only while it may
 * still be a boundary or header line, and otherwise streams the rest of the line as content.
 * Levels hold the open multiparts, outermost first, and the state tells whether headers, a leaf, a
 * preamble or an epilogue is being read. StartMime comes first, and FinishMime ends whatever is
 * still open, closing every level.
 */
#include "common/mime_reader.h"

#include "common/encoded_words.h"
#include "common/mime_header.h"
#include "common/text.h"

namespace gw {

namespace {

// A line longer than this is no boundary line (a boundary has at most 70
// bytes; trailing blanks are allowed, but not without end).
constexpr size_t kBoundaryLineLimit = 1024;

using State = MimeReader::State;

// The line feed is not among these blanks, since lines reach here without it; the carriage return
// is, so CR LF boundary lines match.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view WithoutBlankTail(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The held head may still become a boundary line while it is a prefix of "--" or begins with "--":
// "", "-" and "--x" qualify, "-x" does not; without open levels nothing does.
bool MayBeBoundary(const MimeReader& r, std::string_view head) {
  if (r.levels.empty()) return false;
  if (head.size() >= kBoundaryLineLimit) return false;
  return head.substr(0, 2) == std::string_view("--").substr(0, head.size());
}

// A header line: a field name (printable bytes but ":") and ":", a
// continuation (a blank first), or the "From " line of a stored mail.
bool IsHeaderLine(std::string_view line) {
  // The line must be non-empty; the headers state tests for an empty line before calling this.
  if (line[0] == ' ' || line[0] == '\t') return true;
  if (line.substr(0, 5) == "From ") return true;
  for (char c : line) {
    if (c == ':') return true;
    const unsigned char b = static_cast<unsigned char>(c);
    // A byte outside 33..126 before any ":" makes it content, while "Subject: x" qualifies at its
    // ":".
    if (b < 33 || b > 126) return false;
  }
  return false;
}

// The header fields of a part's header lines (unfolded), by lower-case
// name.
void FindFields(std::string_view lines, std::string* type,
                std::string* encoding, std::string* disposition) {
  std::string field;
  auto take = [&] {
    const size_t colon = field.find(':');
    // A field without ":" is ignored, and a later field of the same name overrides an earlier one.
    if (colon == std::string::npos) return;
    const std::string name = LowerCase(Trim(field.substr(0, colon)));
    std::string value = TrimBlanks(field.substr(colon + 1));
    if (name == "content-type") *type = value;
    if (name == "content-transfer-encoding") *encoding = value;
    if (name == "content-disposition") *disposition = value;
  };
  while (!lines.empty()) {
    size_t lf = lines.find('\n');
    if (lf == std::string_view::npos) lf = lines.size();
    std::string_view line = lines.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.remove_prefix(std::min(lines.size(), lf + 1));
    // Continuation lines are appended without their line break, unfolding the field.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      field += line;
      continue;
    }
    take();
    field = std::string(line);
  }
  take();
}

void Emit(MimeReader* r, std::string_view bytes) {
  // Skipped parts neither count nor deliver; counted parts add to size without delivering data.
  if (r->use == PartUse::kSkip || bytes.empty()) return;
  r->size += int64_t(bytes.size());
  if (r->use == PartUse::kDecode) r->events.data(bytes);
}

void BeginLeaf(MimeReader* r, const MimePart& part) {
  r->leaf = part;
  // The events callback chooses the part's use; decoders, size and the pending break are reset so
  // that nothing carries over from the previous leaf.
  r->use = r->events.begin_leaf(part);
  r->size = 0;
  r->base64 = Base64Decoder();
  r->quoted = QuotedPrintableDecoder();
  r->pending_break = false;
  r->state = State::kLeaf;
}

void LeafContent(MimeReader* r, std::string_view bytes) {
  // A line's break is emitted only when more of the leaf follows, so the break before a boundary
  // line stays out of the leaf.
  if (r->pending_break) {
    r->pending_break = false;
    Emit(r, "\n");
  }
  switch (r->leaf.encoding) {
    case TransferEncoding::kIdentity:
      Emit(r, bytes);
      break;
    case TransferEncoding::kQuotedPrintable:
      if (r->use == PartUse::kSkip) break;
      r->scratch.clear();
      DecodeQuotedPrintable(&r->quoted, bytes, &r->scratch);
      Emit(r, r->scratch);
      break;
    case TransferEncoding::kBase64:
      if (r->use == PartUse::kDecode) {
        r->scratch.clear();
        DecodeBase64(&r->base64, bytes, &r->scratch);
        Emit(r, r->scratch);
      } else if (r->use == PartUse::kCount) {
        DecodeBase64(&r->base64, bytes, nullptr);
      }
      break;
  }
}

// The leaf's line has ended (its break waits for the next line).
void EndLeafLine(MimeReader* r) {
  switch (r->leaf.encoding) {
    case TransferEncoding::kIdentity:
      r->pending_break = true;
      break;
    case TransferEncoding::kQuotedPrintable: {
      r->scratch.clear();
      // A soft line break (quoted-printable "=" at the end) produces no line break.
      const bool soft = EndQuotedPrintableLine(&r->quoted, &r->scratch);
      Emit(r, r->scratch);
      r->pending_break = !soft;
      break;
    }
    case TransferEncoding::kBase64:
      // Line breaks inside base64 carry no data.
      break;
  }
}

// `at_end`: the input has ended (a waiting line break is part of the leaf).
void EndLeaf(MimeReader* r, bool at_end) {
  if (r->leaf.encoding == TransferEncoding::kBase64) {
    r->scratch.clear();
    FinishBase64(&r->base64,
                 r->use == PartUse::kDecode ? &r->scratch : nullptr);
    Emit(r, r->scratch);
    if (r->use == PartUse::kCount) r->size = r->base64.decoded;
  } else if (at_end && r->pending_break) {
    Emit(r, "\n");
  }
  r->pending_break = false;
  // A skipped part reports size 0.
  r->events.end_leaf(r->leaf, r->use == PartUse::kSkip ? 0 : r->size);
  r->state = State::kEpilogue;
}

// A multipart whose first boundary never came: its body is one leaf.
void PreambleAsLeaf(MimeReader* r, MimeReader::Level* level) {
  MimePart part = level->part;
  // The preamble text is raw, so the leaf is taken as identity with no boundary.
  part.encoding = TransferEncoding::kIdentity;
  part.boundary.clear();
  std::string text = std::move(level->preamble);
  level->preamble.clear();
  BeginLeaf(r, part);
  Emit(r, text);
}

// Ends the multipart at the innermost level.
void PopLevel(MimeReader* r, bool at_end) {
  MimeReader::Level& level = r->levels.back();
  // A level whose first boundary never came delivers its preamble as a leaf before the multipart
  // ends.
  if (!level.begun) {
    PreambleAsLeaf(r, &level);
    EndLeaf(r, at_end);
  }
  // The part is copied because pop_back destroys the level.
  const MimePart part = r->levels.back().part;
  r->levels.pop_back();
  r->events.end_multipart(part);
  r->state = State::kEpilogue;
}

MimePart PartOfHeaders(const MimeReader& r) {
  std::string type, encoding, disposition;
  FindFields(r.headers, &type, &encoding, &disposition);
  const MimePart& parent = r.levels.back().part;
  MimePart part = BodyPart(type, encoding, disposition);
  // In multipart/digest a part without a Content-Type defaults to message/rfc822.
  if (ParseMimeField(type).token.empty() && parent.type == "multipart/digest") {
    part.type = "message/rfc822";
  }
  part.depth = parent.depth + 1;
  part.parent = parent.type;
  return part;
}

void BeginPart(MimeReader* r, const MimePart& part) {
  // A multipart needs a boundary and room under kMaxMimeDepth; otherwise it is read as a leaf, and
  // its inner boundary lines become content.
  if (part.type.rfind("multipart/", 0) == 0 && !part.boundary.empty() &&
      r->levels.size() < size_t(kMaxMimeDepth)) {
    MimeReader::Level level;
    level.part = part;
    r->levels.push_back(std::move(level));
    r->events.begin_multipart(part);
    r->state = State::kPreamble;
    return;
  }
  BeginLeaf(r, part);
}

// Whatever is open inside level k ends.
void EndInside(MimeReader* r, size_t k) {
  // An open leaf ends first, or collected headers with no body become an empty leaf; then every
  // level inside k is closed.
  if (r->state == State::kLeaf) EndLeaf(r, false);
  if (r->state == State::kHeaders) {
    BeginLeaf(r, PartOfHeaders(*r));
    EndLeaf(r, false);
  }
  while (r->levels.size() > k + 1) PopLevel(r, false);
}

void Boundary(MimeReader* r, size_t k, bool closing) {
  // Only a non-closing boundary of the innermost level, met before any header line, is skipped.
  if (!closing && r->state == State::kHeaders && r->headers.empty() &&
      k + 1 == r->levels.size()) {
    return;  // boundary lines in a row make no empty part between them
  }
  EndInside(r, k);
  MimeReader::Level& level = r->levels[k];
  // Marking the level begun keeps PopLevel from turning its preamble into a leaf.
  level.begun = true;
  level.preamble.clear();
  if (closing) {
    // After EndInside, level k is innermost, so PopLevel closes exactly it and the state becomes
    // the epilogue.
    PopLevel(r, false);
    return;
  }
  r->headers.clear();
  r->state = State::kHeaders;
}

void AddPreamble(MimeReader* r, std::string_view bytes) {
  MimeReader::Level& level = r->levels.back();
  level.preamble.append(bytes);
  if (level.preamble.size() <= kMaxPreambleBytes) return;
  // Too long for a preamble: the multipart is taken as one leaf of text.
  MimeReader::Level whole = std::move(level);
  r->levels.pop_back();
  r->events.end_multipart(whole.part);
  PreambleAsLeaf(r, &whole);
}

// Bytes of the current line that can no longer be a boundary line.
void Content(MimeReader* r, std::string_view bytes) {
  switch (r->state) {
    case State::kLeaf:
      LeafContent(r, bytes);
      break;
    case State::kPreamble:
      AddPreamble(r, bytes);
      break;
    // Content in the headers or the epilogue is dropped.
    default:
      break;
  }
}

// The content line has ended.
void EndContentLine(MimeReader* r) {
  if (r->state == State::kLeaf) {
    EndLeafLine(r);
  } else if (r->state == State::kPreamble) {
    AddPreamble(r, "\n");
  }
}

void ContentLine(MimeReader* r, std::string_view line) {
  Content(r, line);
  EndContentLine(r);
}

// One whole line held in `head`.
void Line(MimeReader* r, std::string_view line) {
  // Boundary lines are looked for before the state is consulted, so they end headers, leaves,
  // preambles and epilogues alike.
  if (line.substr(0, 2) == "--") {
    const std::string_view tail = WithoutBlankTail(line.substr(2));
    // An enclosing multipart's boundary wins over an inner one, the same
    // boundary nested included.
    for (size_t k = 0; k < r->levels.size(); ++k) {
      const std::string& b = r->levels[k].part.boundary;
      // The tail must be the boundary, followed by nothing or by "--" (after trailing blanks were
      // cut); "--b  " matches boundary "b", "--bx" does not.
      if (tail.substr(0, b.size()) != b) continue;
      const std::string_view rest = tail.substr(b.size());
      if (rest.empty() || rest == "--") {
        Boundary(r, k, rest == "--");
        return;
      }
    }
  }
  switch (r->state) {
    case State::kHeaders:
      // An empty or CR-only line ends the headers.
      if (line.empty() || line == "\r") {
        BeginPart(r, PartOfHeaders(*r));
        break;
      }
      if (!IsHeaderLine(line)) {
        // No empty line after the headers: this line begins the body.
        BeginPart(r, PartOfHeaders(*r));
        ContentLine(r, line);
        break;
      }
      // A header line that would reach kMaxPartHeaderBytes is dropped whole.
      if (r->headers.size() + line.size() < kMaxPartHeaderBytes) {
        r->headers.append(line);
        r->headers.push_back('\n');
      }
      break;
    case State::kLeaf:
    case State::kPreamble:
      ContentLine(r, line);
      break;
    // Epilogue text is dropped until a boundary of an enclosing level.
    case State::kEpilogue:
    case State::kDone:
      break;
  }
}

void TakePiece(MimeReader* r, std::string_view piece, bool line_end) {
  // While streaming, the rest of a line already known to be no boundary goes straight on as
  // content, and its end closes the line.
  if (r->streaming) {
    Content(r, piece);
    if (line_end) {
      r->streaming = false;
      EndContentLine(r);
    }
    return;
  }
  if (r->state == State::kHeaders) {
    // A header line is held whole, up to the part's header room.
    const size_t room = kMaxPartHeaderBytes > r->head.size()
                            ? kMaxPartHeaderBytes - r->head.size()
                            : 0;
    r->head.append(piece.substr(0, room));
  } else {
    r->head.append(piece);
    if (!MayBeBoundary(*r, r->head)) {
      std::string held = std::move(r->head);
      r->head.clear();
      if (line_end) {
        Line(r, held);
        return;
      }
      // In the epilogue the rest of the line is ignored, but streaming is set so later pieces are
      // not held.
      if (r->state == State::kEpilogue || r->state == State::kDone) {
        r->streaming = true;
        return;
      }
      // A partial line that cannot be a boundary is passed on at once, and its remaining pieces
      // are streamed.
      Content(r, held);
      r->streaming = true;
      return;
    }
  }
  // A line still held when it ends, a possible boundary or a header line, is handled whole.
  if (line_end) {
    const std::string line = std::move(r->head);
    r->head.clear();
    Line(r, line);
  }
}

}  // namespace

// Builds a part from the three field values; type falls back to text/plain, boundary is taken only
// for multipart types, and any encoding other than base64 or quoted-printable keeps MimePart's
// default.
MimePart BodyPart(std::string_view content_type,
                  std::string_view transfer_encoding,
                  std::string_view disposition) {
  MimePart part;
  const MimeField type = ParseMimeField(content_type);
  part.type = MediaType(type, "text/plain");
  std::string value;
  // The charset is taken as raw bytes, lowered and trimmed.
  if (MimeParameterValue(type, "charset", false, &value)) {
    part.charset = LowerCase(Trim(value));
  }
  if (part.type.rfind("multipart/", 0) == 0 &&
      MimeParameterValue(type, "boundary", false, &value)) {
    part.boundary = value;
  }
  const MimeField disp = ParseMimeField(disposition);
  part.attachment = disp.token == "attachment";
  // The disposition's filename wins over the type's name; either is decoded from encoded words and
  // trimmed.
  if (MimeParameterValue(disp, "filename", true, &value) ||
      MimeParameterValue(type, "name", true, &value)) {
    part.filename = Trim(DecodeHeaderText(value));
  }
  const std::string encoding = LowerCase(TrimBlanks(transfer_encoding));
  if (encoding == "base64") part.encoding = TransferEncoding::kBase64;
  if (encoding == "quoted-printable") {
    part.encoding = TransferEncoding::kQuotedPrintable;
  }
  return part;
}

void StartMime(MimeReader* r, const MimePart& body) {
  r->levels.clear();
  r->head.clear();
  r->headers.clear();
  r->streaming = false;
  // BeginPart sets the state: preamble for a multipart body, leaf otherwise.
  BeginPart(r, body);
}

void FeedMime(MimeReader* r, std::string_view bytes) {
  // A plain body outside any multipart holds no boundary: its whole lines
  // go on at once.
  if (r->state == State::kLeaf && r->levels.empty() && !r->streaming &&
      r->head.empty() && r->leaf.encoding == TransferEncoding::kIdentity) {
    const size_t last = bytes.rfind('\n');
    if (last != std::string_view::npos) {
      LeafContent(r, bytes.substr(0, last));
      r->pending_break = true;
      bytes.remove_prefix(last + 1);
    }
  }
  // Once done, further bytes are ignored.
  while (!bytes.empty() && r->state != State::kDone) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      // An unended piece is taken without line_end; the next FeedMime continues that line.
      TakePiece(r, bytes, false);
      return;
    }
    TakePiece(r, bytes.substr(0, lf), true);
    bytes.remove_prefix(lf + 1);
  }
}

void FinishMime(MimeReader* r) {
  if (r->state == State::kDone) return;
  // A streaming line cut off by the end of input is closed by an empty piece; otherwise a held
  // line is handled as the last line.
  if (r->streaming) {
    TakePiece(r, "", true);
  } else if (!r->head.empty()) {
    const std::string line = std::move(r->head);
    r->head.clear();
    Line(r, line);
  }
  // at_end is true here, so a waiting line break stays in the leaf.
  if (r->state == State::kLeaf) EndLeaf(r, true);
  if (r->state == State::kHeaders) {
    BeginLeaf(r, PartOfHeaders(*r));
    EndLeaf(r, true);
  }
  while (!r->levels.empty()) PopLevel(r, true);
  r->state = State::kDone;
}

}  // namespace gw
