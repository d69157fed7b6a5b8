// quellin's header conversion over any header lines: every kept line ends
// with a carriage return and holds no control-A; a kept Path line is the
// line itself split after "!" marks; the name, subject and date fields keep
// the NUL after their text.  With a board character set (CHARSET UTF-8)
// every kept line and field is valid UTF-8.
//
// Input: settings bytes, 0xFF, alias block lines, 0xFF, header lines (one a
// line feed).  The first settings byte picks news or mail, the KEEP flags
// and the board's character set (none, UTF-8, CP437), the second the time
// offset.
#include <string>
#include <vector>

#include "common/charset.h"
#include "common/news_batch.h"
#include "common/stored_message.h"
#include "common/text.h"
#include "common/utf8.h"
#include "fuzz/fuzz_support.h"
#include "tosser/alias_table.h"
#include "tosser/header_convert.h"
#include "tosser/outside_text.h"
#include "tosser/tosser_article.h"

namespace {

const host::LocalTime kNow = {1993, 3, 5, 14, 2, 33, 0, 5};

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    lines.emplace_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// All spaces, or the text followed by at least one NUL at `width`.
template <size_t N>
bool TextWithNul(const std::array<char, N>& field, size_t width) {
  return std::string(field.data(), N) == std::string(N, ' ') ||
         field[width] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 3);
  const std::string_view settings = fields[0];
  const int flags = settings.empty() ? 0 : uint8_t(settings[0]);
  const int offset = settings.size() < 2 ? 0 : int8_t(settings[1]) * 12;

  quellin::AliasTable aliases;
  for (const std::string& line : Lines(fields[1])) {
    quellin::AddAliasLine(line, &aliases);
  }
  quellin::SortAliases(&aliases);
  for (const quellin::AliasEntry& e : aliases) {
    const quellin::AliasEntry* found = quellin::FindAlias(aliases, e.key);
    fuzz::FuzzCheck(found != nullptr && found->key == e.key,
                    "every alias key is found");
  }

  quellin::HeaderRules rules;
  rules.keep_path = flags & 2;
  rules.keep_received = flags & 4;
  rules.keep_subject = flags & 8;
  rules.time_offset = int16_t(offset);
  rules.aliases = &aliases;
  rules.now = &kNow;
  if (flags & 16) rules.charset = gw::FindBoardCharset("UTF-8");
  if (flags & 32) rules.charset = gw::FindBoardCharset("CP437");
  const bool utf8 = rules.charset != nullptr && rules.charset->utf8;

  gw::HeaderStore store;
  store.lines = Lines(fields[2]);
  store.count = int(store.lines.size());
  const std::vector<std::string> original = store.lines;
  quellin::TosserArticle article;
  quellin::ResetArticle(&article, (flags & 1) ? quellin::ArticleKind::kMail
                                              : quellin::ArticleKind::kNews);
  gw::FillField(&article.header.from_name, ' ');
  article.headers = &store;
  std::string shown;
  quellin::ConvertHeaders(rules, &article, &shown);

  for (size_t i = 0; i < original.size(); ++i) {
    const std::string& out = store.lines[i];
    if (out.empty()) continue;
    fuzz::FuzzCheck(out.back() == '\r', "a kept line ends with CR");
    fuzz::FuzzCheck(out.find('\x01') == std::string::npos,
                    "no control-A in a kept line");
    if (utf8) fuzz::FuzzCheck(gw::IsValidUtf8(out), "a kept line is UTF-8");
    std::string in = gw::TrimRight(original[i]);
    if (rules.charset == nullptr && rules.keep_path &&
        gw::UpperCase(in.substr(0, 6)) == "PATH: " &&
        in.find('\r') == std::string::npos) {
      std::string joined = out.substr(0, out.size() - 1);
      for (size_t at; (at = joined.find("\r ")) != std::string::npos;) {
        joined.erase(at, 2);
      }
      // Control-A and NUL are replaced after the line has been trimmed.
      quellin::DefuseKludgeMarks(&in);
      fuzz::FuzzCheck(joined == in, "a Path line refolds");
    }
  }
  fuzz::FuzzCheck(TextWithNul(article.header.from_name, 35), "from_name NUL");
  fuzz::FuzzCheck(article.header.to_name[35] == '\0', "to_name NUL");
  fuzz::FuzzCheck(TextWithNul(article.header.subject, 71), "subject NUL");
  fuzz::FuzzCheck(TextWithNul(article.header.date_time, 19), "date_time NUL");
  if (utf8) {
    for (const std::string& field : {gw::FieldText(article.header.from_name),
                                     gw::FieldText(article.header.to_name),
                                     gw::FieldText(article.header.subject)}) {
      fuzz::FuzzCheck(gw::IsValidUtf8(field), "a name or subject is UTF-8");
    }
  }
  return 0;
}
