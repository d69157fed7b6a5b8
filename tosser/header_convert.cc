#include "tosser/header_convert.h"

#include "common/dates.h"
#include "common/text.h"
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
    gw::SetField(&a->header.dateTime, ConvertedDate(value, rules));
    return Disposal::kKeep;
  }
  if (keyword == "FROM:") {
    if (news) gw::SetField(&a->header.fromName, SenderName(value));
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
    gw::SetField(&a->header.subject, value.substr(0, kSubjectLength));
    return rules.keep_subject || value.size() > kSubjectLength
               ? Disposal::kKeep
               : Disposal::kDrop;
  }
  if (keyword == "TO:" || keyword == "CC:" || keyword == "APPARENTLY-TO:") {
    if (!news && (keyword == "TO:" || !a->to_name_found)) {
      SetRecipient(value, rules.aliases ? *rules.aliases : NoAliases(),
                   &a->header.toName, &a->to_name_found);
    }
    return Disposal::kKeep;
  }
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
  for (size_t i = space + 1; i + 1 < line->size(); ++i) {
    if ((*line)[i] == '>' && (*line)[i + 1] == '<') line->insert(i + 1, " ");
  }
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

// Positions in the folding loops count from 1, as the limits are set; a
// mark "before position limit" has a 0-based index of at most limit - 2.

void FoldPathLine(std::string* line) {
  size_t limit = kFoldWidth;
  size_t last = 0;
  while (line->size() > limit) {
    const size_t mark = line->rfind('!', limit - 2);
    const size_t q = mark == npos ? 0 : mark + 1;
    if (q <= last) break;
    line->insert(q, "\r ");
    limit = q + 80;
    last = q + 2;
  }
}

void FoldWordsLine(std::string* line, bool references) {
  if (line->size() <= kFoldWidth) return;
  if (references) SeparateIdentifiers(line);
  size_t limit = kFoldWidth;
  size_t last = 0;
  while (line->size() > limit) {
    const size_t space = line->rfind(' ', limit - 2);
    const size_t q = space == npos ? 0 : space + 1;
    if (q <= last) break;
    std::string folded =
        gw::TrimRight(std::string_view(*line).substr(0, q - 1));
    folded += '\r';
    folded.append(*line, q - 1, npos);
    *line = std::move(folded);
    limit = q + 79;
    last = q + 1;
  }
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
  return r;
}

void ConvertHeaderLine(const HeaderRules& rules, std::string* line,
                       TosserArticle* article, std::string* shown) {
  *line = gw::TrimRight(*line);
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
