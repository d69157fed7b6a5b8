#include "tosser/header_convert.h"

#include <algorithm>

#include "common/charset.h"
#include "common/dates.h"
#include "common/encoded_words.h"
#include "common/text.h"
#include "common/utf8.h"
#include "tosser/outside_text.h"
#include "tosser/sender_names.h"

namespace quellin {

namespace {

constexpr size_t npos = std::string::npos;
constexpr size_t kFoldWidth = 78;
constexpr size_t kSubjectLength = 71;

enum class Disposal { kKeep, kDrop, kFoldPath, kFoldWords, kFoldReferences };

// The keywords whose lines are kept and folded at spaces.
bool IsFoldedKeyword(std::string_view keyword) {
  static constexpr std::string_view kFolded[] = {
      "DISTRIBUTION:", "EXPIRES:",    "FOLLOWUP-TO:",  "KEYWORDS:",
      "LINES:",        "MESSAGE-ID:", "ORGANIZATION:", "POSTED:",
      "REFERENCES:",   "REPLY-TO:",   "SENDER:",       "SUMMARY:",
  };
  for (std::string_view k : kFolded) {
    if (keyword == k) return true;
  }
  return false;
}

// Lines whose values carry identifiers, never encoded words.
bool IsIdentifierKeyword(std::string_view keyword) {
  static constexpr std::string_view kIdentifiers[] = {
      "PATH:", "NEWSGROUPS:", "MESSAGE-ID:", "REFERENCES:",  "FOLLOWUP-TO:",
      "XREF:", "SUPERSEDES:", "CONTROL:",    "IN-REPLY-TO:",
  };
  for (std::string_view k : kIdentifiers) {
    if (keyword == k) return true;
  }
  return false;
}

bool PlainAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return s.find("=?") == std::string_view::npos;
}

// A MIME line: its value noted in the article when it describes the body;
// true when the line is to be dropped.
bool TakeMimeLine(std::string_view line, TosserArticle* a) {
  const size_t colon = line.find(':');
  if (colon == npos) return false;
  const std::string name = gw::UpperCase(line.substr(0, colon + 1));
  if (name != "MIME-VERSION:" && name.rfind("CONTENT-", 0) != 0) return false;
  const std::string value = gw::TrimBlanks(line.substr(colon + 1));
  if (name == "CONTENT-TYPE:") a->content_type = value;
  if (name == "CONTENT-TRANSFER-ENCODING:") a->transfer_encoding = value;
  if (name == "CONTENT-DISPOSITION:") a->disposition = value;
  return true;
}

// The line in the board's character set.
void ToBoardSet(const gw::BoardCharset& set, std::string* line) {
  if (PlainAscii(*line)) return;
  const size_t space = std::min(line->find(' '), line->size());
  const std::string_view keyword = std::string_view(*line).substr(0, space);
  const std::string_view rest = std::string_view(*line).substr(space);
  std::string utf8 = gw::DecodeToUtf8(keyword, "");
  utf8 += IsIdentifierKeyword(gw::UpperCase(keyword))
              ? gw::DecodeToUtf8(rest, "")
              : gw::DecodeHeaderText(rest);
  *line = gw::EncodeFromUtf8(utf8, set.iconv_name);
}

bool Utf8Board(const HeaderRules& rules) {
  return rules.charset != nullptr && rules.charset->utf8;
}

// A name for a UTF-8 board: valid UTF-8 (an alias name typed in another
// set, or one proper-cased byte by byte, is taken as undeclared text) and
// cut between characters.
std::string Utf8Name(std::string_view name) {
  return std::string(
      gw::CutAtCharBoundary(gw::DecodeToUtf8(name, ""), kFidoNameLength, true));
}

const AliasTable& NoAliases() {
  static const AliasTable empty;
  return empty;
}

// Reads the value into the article and says what becomes of the line.
Disposal ApplyHeader(const HeaderRules& rules, std::string_view line,
                     std::string_view keyword, std::string_view value,
                     TosserArticle* a, std::string* shown) {
  const bool news = a->kind == ArticleKind::kNews;
  if (keyword == "CONTROL:") {
    if (news && gw::LowerCase(value.substr(0, 7)) == "cancel ") {
      a->cancel = true;
    }
    return Disposal::kKeep;
  }
  if (keyword == "DATE:") {
    gw::SetField(&a->header.date_time, ConvertedDate(value, rules));
    return Disposal::kKeep;
  }
  if (keyword == "FROM:") {
    if (news) {
      const std::string name = SenderName(value);
      gw::SetField(
          &a->header.from_name,
          Utf8Board(rules) ? Utf8Name(gw::WithoutCutTail(name)) : name);
    }
    return Disposal::kKeep;
  }
  if (keyword == "NEWSGROUPS:") {
    if (news) {
      a->newsgroups = gw::LowerCase(value);
      if (shown != nullptr) *shown += line;
    }
    return Disposal::kKeep;
  }
  if (keyword == "PATH:") {
    a->path = gw::LowerCase(value);
    return rules.keep_path ? Disposal::kFoldPath : Disposal::kDrop;
  }
  if (keyword == "RECEIVED:") {
    return rules.keep_received ? Disposal::kKeep : Disposal::kDrop;
  }
  if (keyword == "SUBJECT:") {
    gw::SetField(
        &a->header.subject,
        gw::CutAtCharBoundary(value, kSubjectLength, Utf8Board(rules)));
    return rules.keep_subject || value.size() > kSubjectLength
               ? Disposal::kKeep
               : Disposal::kDrop;
  }
  if (keyword == "TO:" || keyword == "CC:" || keyword == "APPARENTLY-TO:") {
    if (!news && (keyword == "TO:" || !a->to_name_found)) {
      SetRecipient(value, rules.aliases ? *rules.aliases : NoAliases(),
                   &a->header.to_name, &a->to_name_found);
      if (Utf8Board(rules)) {
        const std::string name = gw::CutAtNul(std::string_view(
            a->header.to_name.data(), a->header.to_name.size()));
        gw::SetField(&a->header.to_name, Utf8Name(gw::WithoutCutTail(name)));
      }
    }
    return Disposal::kKeep;
  }
  if (keyword == "MESSAGE-ID:") a->message_id = gw::TrimBlanks(value);
  if (IsFoldedKeyword(keyword)) {
    return keyword == "REFERENCES:" ? Disposal::kFoldReferences
                                    : Disposal::kFoldWords;
  }
  return news ? Disposal::kDrop : Disposal::kKeep;
}

// Sets a space between every ">" and "<" that meet after the keyword.
void SeparateIdentifiers(std::string* line) {
  const size_t space = line->find(' ');
  if (space == npos) return;
  std::string spaced;
  spaced.reserve(line->size() + line->size() / 4);
  spaced.append(*line, 0, space + 1);
  for (size_t i = space + 1; i < line->size(); ++i) {
    spaced += (*line)[i];
    if ((*line)[i] == '>' && i + 1 < line->size() && (*line)[i + 1] == '<') {
      spaced += ' ';
    }
  }
  *line = std::move(spaced);
}

// The index of the last `mark` at a position (1-based) above `after` and
// below `before` in text[from ..), counted as if `shift` bytes stood before
// text[from]; npos when there is none.
size_t LastMarkBetween(std::string_view text, size_t from, size_t shift,
                       char mark, size_t after, size_t before) {
  // Position p is text index from + p - 1 - shift.
  const size_t first = from + after - shift;  // index of position after + 1
  const size_t end = std::min(text.size(), from + before - 1 - shift);
  for (size_t i = end; i > first; --i) {
    if (text[i - 1] == mark) return i - 1;
  }
  return npos;
}

}  // namespace

std::string ConvertedDate(std::string_view value, const HeaderRules& rules) {
  std::string seconds;
  const int32_t gmt = rules.now != nullptr
                          ? gw::RfcDateToMinutes(value, *rules.now, &seconds)
                          : gw::RfcDateToMinutes(value, &seconds);
  return gw::MinutesToFidoDate(gmt - rules.time_offset, rules.month_string) +
         seconds;
}

// Positions in the folding loops count from 1, as the limits are set.  A
// folded line is built once: `done` holds the physical lines already cut
// off, text[rest ..) the part not yet looked at, and a position counts over
// both.  Each fold looks only between the previous fold and the limit, so a
// line of any length is folded in one pass.

void FoldPathLine(std::string* line) {
  const std::string text = std::move(*line);
  std::string done;
  size_t rest = 0;
  size_t limit = kFoldWidth;
  size_t last = 0;
  while (done.size() + (text.size() - rest) > limit) {
    // The last "!" before position limit; one at or before last stops.
    const size_t mark =
        LastMarkBetween(text, rest, done.size(), '!', last, limit);
    if (mark == npos) break;
    const size_t q = done.size() + (mark - rest) + 1;
    done.append(text, rest, mark + 1 - rest);
    done += "\r ";
    rest = mark + 1;
    limit = q + 80;
    last = q + 2;
  }
  done.append(text, rest, npos);
  *line = std::move(done);
}

void FoldWordsLine(std::string* line, bool references) {
  if (line->size() <= kFoldWidth) return;
  if (references) SeparateIdentifiers(line);
  const std::string text = std::move(*line);
  std::string done;
  size_t rest = 0;
  size_t limit = kFoldWidth;
  size_t last = 0;
  while (done.size() + (text.size() - rest) > limit) {
    // The last space before position limit; one at or before last stops.
    const size_t space =
        LastMarkBetween(text, rest, done.size(), ' ', last, limit);
    if (space == npos) break;
    const size_t q = done.size() + (space - rest) + 1;
    // The first q - 1 bytes without trailing spaces (none can be trimmed
    // past an earlier fold's carriage return), a carriage return, then the
    // rest from the space on.
    done.append(text, rest, space - rest);
    done.resize(done.find_last_not_of(' ') + 1);
    done += '\r';
    rest = space;
    limit = q + 79;
    last = q + 1;
  }
  done.append(text, rest, npos);
  *line = std::move(done);
}

HeaderRules MakeHeaderRules(const TosserConfig& config,
                            std::string_view month_string) {
  HeaderRules r;
  r.keep_path = config.settings.keep_path;
  r.keep_received = config.settings.keep_received;
  r.keep_subject = config.settings.keep_subject;
  r.time_offset = config.settings.time_offset;
  r.month_string = month_string;
  r.aliases = &config.aliases;
  r.charset = config.settings.charset;
  return r;
}

void ConvertHeaderLine(const HeaderRules& rules, std::string* line,
                       TosserArticle* article, std::string* shown) {
  *line = gw::TrimRight(*line);
  if (rules.charset != nullptr) {
    if (TakeMimeLine(*line, article)) {
      line->clear();
      return;
    }
    ToBoardSet(*rules.charset, line);
  }
  const size_t space = line->find(' ');
  const std::string keyword =
      gw::UpperCase(std::string_view(*line).substr(0, space));
  const std::string value =
      space == npos ? std::string()
                    : gw::TrimLeft(std::string_view(*line).substr(space + 1));
  switch (ApplyHeader(rules, *line, keyword, value, article, shown)) {
    case Disposal::kDrop:
      line->clear();
      return;
    case Disposal::kFoldPath:
      FoldPathLine(line);
      break;
    case Disposal::kFoldWords:
      FoldWordsLine(line, false);
      break;
    case Disposal::kFoldReferences:
      FoldWordsLine(line, true);
      break;
    case Disposal::kKeep:
      break;
  }
  if (line->empty()) return;
  *line = gw::TrimRight(*line);
  *line += '\r';
  DefuseKludgeMarks(line);
}

void ConvertHeaders(const HeaderRules& rules, TosserArticle* article,
                    std::string* shown) {
  gw::HeaderStore* store = article->headers;
  if (store == nullptr) return;
  for (int i = 0; i < store->count; ++i) {
    ConvertHeaderLine(rules, &store->lines[size_t(i)], article, shown);
  }
}

}  // namespace quellin
