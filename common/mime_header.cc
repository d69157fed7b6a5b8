/*
 * Parses MIME header field values into a lower-case token and a list of parameters, and looks up
 * one parameter's value. The lookup prefers the "name*" extended form, then the plain name, then
 * RFC 2231 sections joined in number order, with percent decoding and optional conversion to UTF-8
 * from the named charset. MediaType checks the token's type/subtype shape; both lookups work on
 * ParseMimeField's output.
 */
#include "common/mime_header.h"

#include <algorithm>
#include <map>

#include "common/charset.h"
#include "common/text.h"
#include "common/transfer_encoding.h"

namespace gw {

namespace {

// Unlike the blank test in the MIME reader, this one also counts the line feed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads a parameter value at s[*i]: a quoted string (backslash escapes) or
// the text up to the next ";".
std::string ReadValue(std::string_view s, size_t* i) {
  std::string v;
  while (*i < s.size() && IsBlank(s[*i])) ++*i;
  if (*i < s.size() && s[*i] == '"') {
    ++*i;
    while (*i < s.size() && s[*i] != '"') {
      // A backslash escapes the next byte; a backslash as the last byte is kept as it stands.
      if (s[*i] == '\\' && *i + 1 < s.size()) ++*i;
      v.push_back(s[(*i)++]);
    }
    if (*i < s.size()) ++*i;
    while (*i < s.size() && s[*i] != ';') ++*i;
    return v;
  }
  const size_t end = std::min(s.find(';', *i), s.size());
  v = std::string(TrimView(s.substr(*i, end - *i)));
  *i = end;
  return v;
}

// %XX escapes of an RFC 2231 value decoded.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" needs two hex digits after it; otherwise it is copied literally, e.g. "%E4" gives byte
    // 0xE4 but "%E" stays "%E".
    if (s[i] == '%' && i + 2 < s.size() && IsAsciiHexDigit(s[i + 1]) &&
        IsAsciiHexDigit(s[i + 2])) {
      out.push_back(static_cast<char>(HexByte(s[i + 1], s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

MimeField ParseMimeField(std::string_view value) {
  MimeField f;
  size_t i = std::min(value.find(';'), value.size());
  f.token = LowerCase(TrimView(value.substr(0, i)));
  while (i < value.size()) {
    ++i;  // the ";"
    // A parameter has its "=" before the next ";"; the search for it ends
    // there, so that a value of many ";" is read in one pass.
    const size_t semi = std::min(value.find(';', i), value.size());
    const size_t found = value.substr(i, semi - i).find('=');
    // Segments without "=", such as the empties of ";;" or a bare "junk", yield no parameter.
    if (found == std::string_view::npos) {
      i = semi;
      continue;
    }
    const size_t eq = i + found;
    MimeParameter p;
    p.name = LowerCase(TrimView(value.substr(i, eq - i)));
    i = eq + 1;
    p.value = ReadValue(value, &i);
    // Parameters with an empty name are dropped; duplicate names are kept, and the lookup takes
    // the first.
    if (!p.name.empty()) f.parameters.push_back(std::move(p));
  }
  return f;
}

bool MimeParameterValue(const MimeField& field, std::string_view name,
                        bool utf8, std::string* value) {
  const std::string plain(name);
  const std::string extended = plain + "*";
  // name*=charset'lang'value first, then name=, then the sections.
  for (const MimeParameter& p : field.parameters) {
    if (p.name != extended) continue;
    const size_t q1 = p.value.find('\'');
    const size_t q2 = q1 == std::string::npos ? q1 : p.value.find('\'', q1 + 1);
    // Without two quotes the value is returned as it stands, not percent-decoded.
    if (q2 == std::string::npos) {
      *value = p.value;
      return true;
    }
    const std::string bytes =
        PercentDecoded(std::string_view(p.value).substr(q2 + 1));
    *value = utf8 ? DecodeToUtf8(bytes, p.value.substr(0, q1)) : bytes;
    return true;
  }
  for (const MimeParameter& p : field.parameters) {
    if (p.name == plain) {
      *value = p.value;
      return true;
    }
  }
  // Sections: name*0, name*0*, name*1, ...
  std::map<int, std::pair<bool, std::string>> sections;
  for (const MimeParameter& p : field.parameters) {
    if (p.name.size() <= extended.size() ||
        p.name.compare(0, extended.size(), extended) != 0) {
      continue;
    }
    std::string_view number = std::string_view(p.name).substr(extended.size());
    const bool encoded = !number.empty() && number.back() == '*';
    if (encoded) number.remove_suffix(1);
    // A section number is one to four digits, optionally followed by "*"; emplace keeps the first
    // of duplicate numbers.
    if (number.empty() || number.size() > 4 ||
        !std::all_of(number.begin(), number.end(), IsAsciiDigit)) {
      continue;
    }
    sections.emplace(std::stoi(std::string(number)),
                     std::make_pair(encoded, p.value));
  }
  // Without a section 0 there is no value, as with "filename*1=b" alone.
  if (sections.empty() || sections.begin()->first != 0) return false;
  std::string charset;
  std::string bytes;
  int expected = 0;
  for (auto& [n, section] : sections) {
    // Joining stops at the first gap, so sections 0, 1, 3 yield 0 and 1. For example,
    // filename*0*=iso-8859-1'de'%E4 and filename*1="b.txt" give charset iso-8859-1 and bytes
    // "\xE4b.txt".
    if (n != expected++) break;
    std::string_view v = section.second;
    if (section.first) {
      // Only section 0 carries charset'language'; later encoded sections are only percent-decoded.
      if (n == 0) {
        const size_t q1 = v.find('\'');
        const size_t q2 =
            q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
        if (q2 != std::string_view::npos) {
          charset = std::string(v.substr(0, q1));
          v.remove_prefix(q2 + 1);
        }
      }
      bytes += PercentDecoded(v);
    } else {
      bytes += v;
    }
  }
  *value = utf8 ? DecodeToUtf8(bytes, charset) : bytes;
  return true;
}

std::string MediaType(const MimeField& field, std::string_view fallback) {
  const std::string& t = field.token;
  // A token needs exactly one "/", not at either end; an empty token has no "/", so the count test
  // fails before front() is reached.
  if (std::count(t.begin(), t.end(), '/') != 1 || t.front() == '/' ||
      t.back() == '/') {
    return std::string(fallback);
  }
  return t;
}

}  // namespace gw
