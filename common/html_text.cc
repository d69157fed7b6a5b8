/*
 * Converts HTML to plain text byte by byte, keeping all progress in an HtmlText so input may
 * arrive in pieces split anywhere. HtmlToText routes each byte by state: tag bytes collect until
 * '>' and go to EndTag, and reference bytes collect until ';' or a foreign byte and go to
 * EndEntity. Visible bytes pass through Character and Text, which merge white space and write owed
 * line breaks only once text follows. FinishHtml is called once after the last piece.
 */
#include "common/html_text.h"

#include <cstdlib>

#include "common/text.h"
#include "common/utf8.h"

namespace gw {

namespace {

using State = HtmlText::State;

struct Entity {
  std::string_view name;
  char32_t cp;
};

// The named references of HTML 4 for Latin-1 and the common punctuation.
constexpr Entity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},
    {"quot", '"'},      {"apos", '\''},     {"nbsp", 0xA0},
    {"iexcl", 0xA1},    {"cent", 0xA2},     {"pound", 0xA3},
    {"curren", 0xA4},   {"yen", 0xA5},      {"brvbar", 0xA6},
    {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},
    {"ordf", 0xAA},     {"laquo", 0xAB},    {"not", 0xAC},
    {"shy", 0xAD},      {"reg", 0xAE},      {"macr", 0xAF},
    {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},
    {"sup3", 0xB3},     {"acute", 0xB4},    {"micro", 0xB5},
    {"para", 0xB6},     {"middot", 0xB7},   {"cedil", 0xB8},
    {"sup1", 0xB9},     {"ordm", 0xBA},     {"raquo", 0xBB},
    {"frac14", 0xBC},   {"frac12", 0xBD},   {"frac34", 0xBE},
    {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},
    {"Acirc", 0xC2},    {"Atilde", 0xC3},   {"Auml", 0xC4},
    {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Euml", 0xCB},     {"Igrave", 0xCC},   {"Iacute", 0xCD},
    {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},
    {"Ntilde", 0xD1},   {"Ograve", 0xD2},   {"Oacute", 0xD3},
    {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},
    {"Uacute", 0xDA},   {"Ucirc", 0xDB},    {"Uuml", 0xDC},
    {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},
    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},
    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},
    {"aelig", 0xE6},    {"ccedil", 0xE7},   {"egrave", 0xE8},
    {"eacute", 0xE9},   {"ecirc", 0xEA},    {"euml", 0xEB},
    {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},
    {"iuml", 0xEF},     {"eth", 0xF0},      {"ntilde", 0xF1},
    {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"otilde", 0xF5},   {"ouml", 0xF6},     {"divide", 0xF7},
    {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},
    {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},
    {"thorn", 0xFE},    {"yuml", 0xFF},     {"OElig", 0x152},
    {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"euro", 0x20AC},   {"ndash", 0x2013},  {"mdash", 0x2014},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},
    {"bull", 0x2022},   {"hellip", 0x2026}, {"trade", 0x2122},
    {"thinsp", 0x2009}, {"ensp", 0x2002},   {"emsp", 0x2003},
    {"zwnj", 0x200C},   {"zwj", 0x200D},    {"lrm", 0x200E},
    {"rlm", 0x200F},
};

// A reference body reaching this length is ended unterminated, so a stray '&' cannot hold an
// unbounded run of bytes.
constexpr size_t kMaxEntity = 12;

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Line breaks are owed until text follows, so the text never ends in
// empty lines.
void Break(HtmlText* h, int wanted) {
  h->space = false;
  // Breaks already written count toward the wanted number: after a newline (breaks 1) a wanted 2
  // owes 1, and at the start (breaks 2) nothing is owed.
  h->owed = std::max(h->owed, wanted - h->breaks);
}

void Text(HtmlText* h, std::string_view text, std::string* out) {
  if (text.empty()) return;
  if (h->owed > 0) {
    out->append(size_t(h->owed), '\n');
    // Counted here so the check below drops a due space at the start of a line; breaks is set
    // again after the append.
    h->breaks += h->owed;
    h->owed = 0;
  }
  if (h->space && h->breaks == 0) out->push_back(' ');
  h->space = false;
  out->append(text);
  h->breaks = text.back() == '\n' ? 1 : 0;
}

void Character(HtmlText* h, char c, std::string* out) {
  if (!h->skipping.empty()) return;
  if (h->pre == 0 && IsWhite(c)) {
    h->space = true;
    return;
  }
  // Inside pre, CR is dropped so CR LF line ends give one newline.
  if (h->pre > 0 && c == '\r') return;
  Text(h, std::string_view(&c, 1), out);
  if (h->pre > 0 && c == '\n') h->breaks = std::min(h->breaks, 1);
}

// The character a reference stands for; false when it is none.
bool ReferenceValue(std::string_view ref, char32_t* cp) {
  if (!ref.empty() && ref[0] == '#') {
    const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
    const std::string digits(ref.substr(hex ? 2 : 1));
    // At most 7 digits, then 1 to 0x10FFFF: #xE9 gives 233, while &#0; or &#x110000; is left as
    // written.
    if (digits.empty() || digits.size() > 7) return false;
    for (char c : digits) {
      if (hex ? !IsAsciiHexDigit(c) : !IsAsciiDigit(c)) return false;
    }
    const unsigned long v =
        std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (v == 0 || v > 0x10FFFF) return false;
    *cp = char32_t(v);
    return true;
  }
  // Names are compared with case, so &Eacute; and &eacute; differ.
  for (const Entity& e : kEntities) {
    if (e.name == ref) {
      *cp = e.cp;
      return true;
    }
  }
  return false;
}

void EndEntity(HtmlText* h, bool terminated, std::string* out) {
  h->state = State::kText;
  char32_t cp = 0;
  std::string ref;
  // The swap empties h->entity for the next reference before any early return.
  ref.swap(h->entity);
  // Inside dropped content ("&&" in a script, say) nothing goes out.
  if (!h->skipping.empty()) return;
  if (terminated && ReferenceValue(ref, &cp)) {
    // A no-break space becomes a plain space; going through Text, it is kept even next to white
    // space.
    if (cp == 0xA0) cp = ' ';
    std::string utf8;
    AppendUtf8(cp, &utf8);
    Text(h, utf8, out);
    return;
  }
  // An unknown or unterminated reference is written as it came, its bytes passing the usual
  // white-space rules: &bogus; stays &bogus;.
  Text(h, "&", out);
  for (char c : ref) Character(h, c, out);
  if (terminated) Character(h, ';', out);
}

bool NameIs(std::string_view name,
            std::initializer_list<std::string_view> set) {
  for (std::string_view s : set) {
    if (name == s) return true;
  }
  return false;
}

void EndTag(HtmlText* h, std::string* out) {
  h->state = State::kText;
  std::string_view t = h->tag;
  const bool closing = !t.empty() && t[0] == '/';
  if (closing) t.remove_prefix(1);
  size_t n = 0;
  while (n < t.size() && !IsWhite(t[n]) && t[n] != '/' && t[n] != '>') ++n;
  const std::string name = LowerCase(t.substr(0, n));
  h->tag.clear();
  // While content is dropped only the matching closing tag ends it, so a <p> inside a script does
  // nothing.
  if (!h->skipping.empty()) {
    if (closing && name == h->skipping) h->skipping.clear();
    // The body begins where a head was left open.
    if (!closing && name == "body" && h->skipping == "head") {
      h->skipping.clear();
    }
    return;
  }
  // Only opening tags start dropping; a stray closing script tag matches nothing below and is
  // ignored.
  if (!closing && NameIs(name, {"head", "script", "style", "title"})) {
    h->skipping = name;
    return;
  }
  if (name == "br") {
    h->space = false;
    // Each br owes one more break, at most two, so any run of br leaves at most one empty line;
    // unlike Break it ignores breaks already written.
    h->owed = std::min(h->owed + 1, 2);
    return;
  }
  if (NameIs(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote",
                    "table"})) {
    // Opening and closing tags both call Break, so the block is set apart on both sides.
    Break(h, 2);
    return;
  }
  if (NameIs(name, {"div", "tr", "ul", "ol", "dl", "dt", "dd"})) {
    Break(h, 1);
    return;
  }
  if (name == "pre") {
    Break(h, 1);
    // A depth, so nested pre stays verbatim until the outermost closes; an unmatched closing tag
    // leaves it at 0.
    h->pre = closing ? std::max(0, h->pre - 1) : h->pre + 1;
    return;
  }
  if (name == "li" && !closing) {
    Break(h, 1);
    Text(h, "* ", out);
    return;
  }
  if (name == "hr") {
    Break(h, 1);
    Text(h, "----------------------------------------\n", out);
    return;
  }
  if (NameIs(name, {"td", "th"}) && !closing) h->space = true;
}

}  // namespace

void HtmlToText(HtmlText* h, std::string_view html, std::string* out) {
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    switch (h->state) {
      case State::kText:
        if (c == '<') {
          h->state = State::kTag;
          h->tag.clear();
          h->quote = 0;
        } else if (c == '&') {
          h->state = State::kEntity;
          h->entity.clear();
        } else {
          Character(h, c, out);
        }
        break;
      case State::kTag:
        // Inside a quoted value '>' is kept as tag text, so <a href='a>b'> ends only at the second
        // '>'.
        if (h->quote != 0) {
          if (c == h->quote) h->quote = 0;
        } else if (c == '>') {
          EndTag(h, out);
          break;
        } else if ((c == '"' || c == '\'') && !h->tag.empty() &&
                   h->tag.find('=') != std::string::npos) {
          h->quote = c;
        }
        // Bytes past kMaxTagBytes are read but not kept; only the start of the tag is needed for
        // its name and the comment check.
        if (h->tag.size() < kMaxTagBytes) h->tag.push_back(c);
        // Only a tag whose first three bytes are !-- starts a comment, which ends at a '>'
        // directly after two or more dashes.
        if (h->tag == "!--") {
          h->state = State::kComment;
          h->dashes = 0;
        }
        break;
      case State::kComment:
        if (c == '>' && h->dashes >= 2) {
          h->state = State::kText;
        } else {
          h->dashes = c == '-' ? h->dashes + 1 : 0;
        }
        break;
      case State::kEntity:
        if (c == ';') {
          EndEntity(h, true, out);
        } else if ((IsAsciiLetter(c) || IsAsciiDigit(c) || c == '#') &&
                   h->entity.size() < kMaxEntity) {
          h->entity.push_back(c);
        } else {
          EndEntity(h, false, out);
          // For i of 0 the unsigned wrap is undone by the loop's ++i.
          --i;  // the byte is read again as text
        }
        break;
    }
  }
}

void FinishHtml(HtmlText* h, std::string* out) {
  // A reference cut off by the end is written as it came (&amp without ';' stays &amp), and an
  // open tag or comment is dropped.
  if (h->state == State::kEntity) EndEntity(h, false, out);
  h->state = State::kText;
  // Adds one newline unless the output is empty or already ends in a line break, and drops owed
  // breaks so no empty lines trail.
  if (h->breaks == 0) out->push_back('\n');
  h->breaks = 1;
  h->owed = 0;
}

}  // namespace gw
