/*
 * Derives FidoNet-length names from Internet header values: SenderName picks a personal name out
 * of a From value, and RecipientName maps To-style values to board users through the alias table.
 * SenderName tries an X.400 personal-name element, then a parenthesised comment, then the text
 * beside or inside angle brackets, and cleans the result in a fixed order before the final cut.
 * RecipientName narrows the value to a bare address list and hands each lower-cased address to
 * LookupRecipient until one is known. SetRecipient writes that result, or a placeholder, into a
 * header field, with the found flag carried across calls for one message.
 */
#include "tosser/sender_names.h"

#include "common/text.h"

namespace quellin {

namespace {

constexpr size_t npos = std::string_view::npos;

std::string Before(std::string_view s, size_t at) {
  return std::string(s.substr(0, at));
}

// The name an X.400 value gives by its personal-name element, or "".
std::string PersonalNameElement(std::string_view value) {
  const size_t at = value.find("/PN=");
  if (at == npos) return "";
  std::string name = gw::TrimLeft(value.substr(at + 4));
  const size_t slash = name.find('/');
  if (slash != npos) name.resize(slash);
  return gw::TrimRight(name);
}

// The name in a comment: "addr (John Smith)".  Nothing when an address in
// angle brackets follows the comment, which then is no name.
std::string CommentName(std::string_view value) {
  const size_t open = value.find('(');
  if (open == npos || value.size() - open - 1 < 2) return "";
  const std::string rest = gw::TrimLeft(value.substr(open + 1));
  const size_t close = rest.rfind(')');
  // rfind takes the last ')', so "(John) Smith" yields "John"; close == 0 means the comment was
  // empty after trimming.
  if (close == npos || close == 0) return "";
  if (close + 1 < rest.size() && rest.find('<', close + 1) != npos) return "";
  return gw::TrimRight(Before(rest, close));
}

// The name beside an address in angle brackets, the bracketed address alone,
// or the whole value.
std::string BracketName(std::string_view value) {
  const size_t open = value.find('<');
  // A bracket at the start, or with fewer than two bytes after it ("Name <x"), gives no name
  // beside it, so such a value falls through to the later cases.
  if (open != npos && open > 0 && value.size() - open - 1 >= 2) {
    return gw::TrimRight(Before(value, open));
  }
  if (open == 0 && value.size() >= 2 && value.back() == '>') {
    return std::string(value.substr(1, value.size() - 2));
  }
  return gw::TrimRight(value);
}

bool Enclosed(std::string_view s) {
  // Two bytes or fewer are never peeled, so "\"\"" stays as it is.
  if (s.size() <= 2) return false;
  const char first = s.front();
  const char last = s.back();
  return (first == '"' && last == '"') ||
         (first == '\'' && (last == '\'' || last == '`')) ||
         (first == '(' && last == ')');
}

// Cuts before the first `c` when it stands after the first byte.
void CutAtMark(std::string* s, char c) {
  const size_t at = s->find(c);
  if (at != npos && at > 0) s->resize(at);
}

void CollapseSpaces(std::string* s) {
  std::string out;
  out.reserve(s->size());
  for (char c : *s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  *s = std::move(out);
}

// A lone double quote is dropped; one at the end is cut off with the
// spaces before it.
void MendQuotes(std::string* s) {
  const size_t first = s->find('"');
  if (first == npos) return;
  if (first + 1 == s->size()) {
    s->resize(first);
    *s = gw::TrimRight(*s);
  } else if (s->find('"', first + 1) == npos) {
    s->erase(first, 1);
  }
}

// ProperName's case rules for the letters only: its bit operations would
// turn other bytes of an address ("-", "_", digits) into control bytes.
void ProperCaseLetters(std::string* s) {
  std::string cased = *s;
  gw::ProperName(&cased);
  // Takes each letter from the same index of the cased copy, so every other byte keeps its value;
  // cased must be at least as long as *s for cased[i] to exist.
  for (size_t i = 0; i < s->size(); ++i) {
    const char c = (*s)[i];
    if (gw::IsAsciiLetter(c)) (*s)[i] = cased[i];
  }
}

std::string FirstOfName(std::string_view s) {
  // Truncates before trimming: 34 'a' plus " b" keeps 34 'a' and the space, and the trim then
  // removes the space.
  return gw::TrimRight(s.substr(0, kFidoNameLength));
}

}  // namespace

std::string SenderName(std::string_view from_value) {
  std::string name = PersonalNameElement(from_value);
  // A /PN= value whose element is empty skips the comment rule and goes straight to BracketName.
  if (name.empty() && from_value.find("/PN=") == npos) {
    name = CommentName(from_value);
  }
  if (name.empty()) name = BracketName(from_value);
  size_t begin = 0;
  size_t end = name.size();
  // Peels matching outer marks layer by layer: "\"'(Ann)'\"" loses three pairs and leaves "Ann".
  while (Enclosed(std::string_view(name).substr(begin, end - begin))) {
    ++begin;
    --end;
  }
  name = name.substr(begin, end - begin);
  // A mark at the first byte is kept, so "%user@host" is cut only at '@' and gives "%user".
  CutAtMark(&name, '%');
  CutAtMark(&name, '@');
  gw::ReplaceChar(&name, "_", " ");
  // Dots become spaces only in a name with no space, so "john.smith" turns into "john smith" while
  // "John Q. Public" keeps its dot.
  if (name.find(' ') == npos) gw::ReplaceChar(&name, ".", " ");
  CollapseSpaces(&name);
  // An over-long name drops a "Family, Given" tail: the 42-byte "Averylongfamilyname-Doubledname,
  // Firstname" keeps the 31 bytes before its comma.
  if (name.size() > kFidoNameLength) {
    const size_t comma = name.find(',');
    if (comma != npos && comma > 0) name = gw::TrimRight(Before(name, comma));
  }
  MendQuotes(&name);
  return FirstOfName(name);
}

bool LookupRecipient(const AliasTable& aliases, std::string_view address,
                     std::string* name) {
  const size_t at = address.find('@');
  if (at != npos && at > 0) {
    const AliasEntry* domain = FindAlias(aliases, address.substr(at));
    if (domain != nullptr) {
      std::string user(address.substr(0, at));
      gw::ReplaceChar(&user, ".", " ");
      // Only the first letter of the alias name is checked, in either case, to choose
      // proper-casing.
      if (!domain->name.empty() &&
          (domain->name[0] == 'C' || domain->name[0] == 'c')) {
        ProperCaseLetters(&user);
      }
      *name = FirstOfName(user);
      return true;
    }
  }
  // An address that is only "@domain" never reaches the exact lookup.
  if (!address.empty() && address[0] == '@') return false;
  const AliasEntry* exact = FindAlias(aliases, address);
  if (exact == nullptr) return false;
  *name = FirstOfName(exact->name);
  return true;
}

bool RecipientName(std::string_view value, const AliasTable& aliases,
                   std::string* name) {
  std::string v(value);
  const size_t open = v.find('<');
  // Keeps only what lies inside the angle brackets, trimmed, when at least two bytes follow '<'
  // and a '>' closes a non-empty address.
  if (open != npos && v.size() - open - 1 >= 2) {
    const std::string inner =
        gw::TrimLeft(std::string_view(v).substr(open + 1));
    const size_t close = inner.rfind('>');
    if (close != npos && close > 0) v = gw::TrimRight(Before(inner, close));
  }
  // A trailing comment is dropped only when its '(' is not the first byte.
  if (v.size() > 1 && v.back() == ')') {
    const size_t open_comment = v.find('(');
    if (open_comment != npos && open_comment > 0 &&
        open_comment + 1 < v.size()) {
      v = gw::TrimRight(Before(v, open_comment));
    }
  }
  // The addresses left to try are v[next ..).
  for (size_t next = 0; next < v.size();) {
    const std::string_view left = std::string_view(v).substr(next);
    std::string element;
    const size_t comma = left.find(',');
    if (comma != npos) {
      element = gw::LowerCase(gw::Trim(left.substr(0, comma)));
      next += comma + 1;
    } else {
      element = gw::LowerCase(gw::TrimLeft(left));
      next = v.size();
    }
    // Addresses are tried left to right and the first known one ends the search; an empty value
    // never enters the loop and yields false.
    if (LookupRecipient(aliases, element, name)) return true;
  }
  return false;
}

void SetRecipient(std::string_view value, const AliasTable& aliases,
                  std::array<char, gw::StoredMessageHeader::kNameLength>* to,
                  bool* found) {
  std::string name;
  if (RecipientName(value, aliases, &name)) {
    gw::SetField(to, name);
    *found = true;
  } else if (!*found) {
    gw::SetField(to, kUnknownRecipient);
  }
}

}  // namespace quellin
