#include "common/encoded_words.h"

#include <vector>

#include "common/charset.h"
#include "common/text.h"
#include "common/transfer_encoding.h"
#include "common/utf8.h"

namespace gw {

namespace {

constexpr size_t kMaxWord = 75;
constexpr size_t kMaxLine = 76;

// The next place, at or after a position, where something is found in a
// value; searched again only once the position has passed it, so that
// looking ahead from every "=?" of a value costs one pass over it.  The
// positions asked for never decrease.
struct Ahead {
  std::string_view value;
  size_t (*find)(std::string_view value, size_t from);
  size_t found = 0;
  bool searched = false;
};

size_t NextFrom(Ahead* a, size_t at) {
  if (!a->searched || (a->found != std::string_view::npos && a->found < at)) {
    a->found = a->find(a->value, at);
    a->searched = true;
  }
  return a->found;
}

size_t FindWordEnd(std::string_view value, size_t from) {
  return value.find("?=", from);
}

size_t FindSpace(std::string_view value, size_t from) {
  return value.find_first_of(" \t\r\n", from);
}

// The encoded word that starts at value[at] ("=?"): its charset (without
// a language) and decoded bytes, and the position after it.  False when
// no whole, decodable encoded word starts there.  `ends` and `spaces` look
// ahead for "?=" and white space.
bool ReadEncodedWord(std::string_view value, size_t at, Ahead* ends,
                     Ahead* spaces, std::string* charset, std::string* bytes,
                     size_t* after) {
  const size_t q1 = value.find('?', at + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= value.size() ||
      value[q1 + 2] != '?') {
    return false;
  }
  const char encoding = AsciiUpper(value[q1 + 1]);
  if (encoding != 'B' && encoding != 'Q') return false;
  const size_t text = q1 + 3;
  const size_t end = NextFrom(ends, text);
  if (end == std::string_view::npos) return false;
  // No white space in the charset nor in the encoded text.
  if (NextFrom(spaces, at + 2) < end) return false;
  std::string_view cs = value.substr(at + 2, q1 - at - 2);
  std::string_view encoded = value.substr(text, end - text);
  if (cs.empty()) return false;
  const size_t star = cs.find('*');
  *charset = std::string(cs.substr(0, star));
  bytes->clear();
  if (encoding == 'B') {
    if (!DecodeBase64Strict(encoded, bytes)) return false;
  } else {
    for (size_t i = 0; i < encoded.size(); ++i) {
      const char c = encoded[i];
      if (c == '_') {
        bytes->push_back(' ');
      } else if (c == '=' && i + 2 < encoded.size() &&
                 IsAsciiHexDigit(encoded[i + 1]) &&
                 IsAsciiHexDigit(encoded[i + 2])) {
        bytes->push_back(
            static_cast<char>(HexByte(encoded[i + 1], encoded[i + 2])));
        i += 2;
      } else {
        bytes->push_back(c);
      }
    }
  }
  *after = end + 2;
  return true;
}

struct Piece {
  bool word = false;
  std::string charset;  // of a word
  std::string bytes;    // decoded bytes of a word, or the plain text
};

bool IsQPlain(unsigned char c) {
  return IsAsciiLetter(static_cast<char>(c)) ||
         IsAsciiDigit(static_cast<char>(c)) || c == '!' || c == '*' ||
         c == '+' || c == '-' || c == '/';
}

size_t QLength(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) {
    n += (IsQPlain(static_cast<unsigned char>(c)) || c == ' ') ? 1 : 3;
  }
  return n;
}

void AppendQ(std::string_view chars, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : chars) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == ' ') {
      out->push_back('_');
    } else if (IsQPlain(b)) {
      out->push_back(c);
    } else {
      out->push_back('=');
      out->push_back(kHex[b >> 4]);
      out->push_back(kHex[b & 15]);
    }
  }
}

bool NeedsEncoding(std::string_view word) {
  for (char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return word.find("=?") != std::string_view::npos;
}

}  // namespace

std::string DecodeHeaderText(std::string_view value, std::string_view charset) {
  std::vector<Piece> pieces;
  size_t i = 0;
  size_t plain = 0;
  auto add_plain = [&](size_t end) {
    if (end > plain) {
      Piece p;
      p.bytes = std::string(value.substr(plain, end - plain));
      pieces.push_back(std::move(p));
    }
  };
  Ahead ends{value, FindWordEnd};
  Ahead spaces{value, FindSpace};
  while ((i = value.find("=?", i)) != std::string_view::npos) {
    Piece p;
    size_t after = 0;
    if (!ReadEncodedWord(value, i, &ends, &spaces, &p.charset, &p.bytes,
                         &after)) {
      i += 2;
      continue;
    }
    add_plain(i);
    p.word = true;
    pieces.push_back(std::move(p));
    i = after;
    plain = i;
  }
  add_plain(value.size());

  // Undeclared 8-bit text: UTF-8 when the whole value is valid UTF-8, else
  // Latin-1.
  std::string plain_charset(charset);
  if (plain_charset.empty() && !IsValidUtf8(value))
    plain_charset = "iso-8859-1";
  std::string out;
  std::string run_charset;
  std::string run;  // bytes of adjacent words of one charset
  auto flush_run = [&] {
    if (!run.empty()) out += DecodeToUtf8(run, run_charset);
    run.clear();
  };
  for (size_t k = 0; k < pieces.size(); ++k) {
    Piece& p = pieces[k];
    if (p.word) {
      if (!EqualsIgnoreCase(p.charset, run_charset)) flush_run();
      run_charset = p.charset;
      run += p.bytes;
      continue;
    }
    const bool between_words =
        k > 0 && pieces[k - 1].word && k + 1 < pieces.size() &&
        pieces[k + 1].word &&
        p.bytes.find_first_not_of(" \t\r\n") == std::string::npos;
    if (between_words) continue;
    flush_run();
    out += DecodeToUtf8(p.bytes, plain_charset);
  }
  flush_run();
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string EncodeHeaderText(std::string_view utf8, size_t used) {
  // The span to encode: from the first to the last word that needs it.
  size_t first = std::string_view::npos;
  size_t last_end = 0;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find(' ', start);
    if (end == std::string_view::npos) end = utf8.size();
    if (NeedsEncoding(utf8.substr(start, end - start))) {
      if (first == std::string_view::npos) first = start;
      last_end = end;
    }
    start = end + 1;
  }
  if (first == std::string_view::npos) return std::string(utf8);
  const std::string_view prefix = utf8.substr(0, first);
  const std::string_view span = utf8.substr(first, last_end - first);
  const std::string_view suffix = utf8.substr(last_end);

  const size_t b_length = (span.size() + 2) / 3 * 4;
  // Q keeps Latin text readable; B where it is much shorter.
  const bool use_q = QLength(span) * 2 <= b_length * 3;
  const std::string_view head = use_q ? "=?UTF-8?Q?" : "=?UTF-8?B?";
  std::string out(prefix);
  size_t line = used + prefix.size();
  size_t budget = kMaxLine > line + 16 ? kMaxLine - line : 16;
  if (budget > kMaxWord) budget = kMaxWord;
  size_t i = 0;
  bool first_word = true;
  while (i < span.size()) {
    // As many whole characters as fit the word.
    const size_t room = budget - head.size() - 2;
    size_t take = 0;
    size_t encoded = 0;
    while (i + take < span.size()) {
      bool incomplete = false;
      size_t n = Utf8SequenceLength(span.substr(i + take), &incomplete);
      if (n == 0) n = 1;
      const size_t more = use_q ? QLength(span.substr(i + take, n))
                                : (take + n + 2) / 3 * 4 - encoded;
      if (encoded + more > room && take > 0) break;
      encoded += more;
      take += n;
    }
    std::string word(head);
    if (use_q) {
      AppendQ(span.substr(i, take), &word);
    } else {
      word += EncodeBase64(span.substr(i, take));
    }
    word += "?=";
    if (!first_word) {
      out += "\n ";
      line = 1;
    }
    out += word;
    line += word.size();
    first_word = false;
    budget = kMaxWord;
    i += take;
  }
  if (!suffix.empty() && line + suffix.size() > kMaxLine) out += "\n";
  out += suffix;
  return out;
}

}  // namespace gw
