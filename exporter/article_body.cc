#include "exporter/article_body.h"

#include <algorithm>
#include <array>

#include "common/charset.h"
#include "common/fido_address.h"
#include "common/text.h"
#include "common/utf8.h"
#include "exporter/byte_scan.h"

namespace ferrit {

namespace {

// The text with its line ends (CR, and the soft return 0x8D when
// `soft_return`) made LF and its control lines removed.
std::string LinesWithoutKludges(std::string_view text, bool soft_return) {
  const char soft = soft_return ? '\x8d' : '\r';
  std::string lines;
  lines.reserve(text.size());
  // Runs of plain bytes are copied whole; a line end (CR, soft CR or LF)
  // becomes LF, and a control line goes with its line end.
  auto line_end = [soft](char c) {
    return c == '\r' || c == soft || c == '\n';
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != soft &&
           text[j] != '\x01') {
      ++j;
    }
    lines.append(text.substr(i, j - i));
    if (j == text.size()) break;
    if (text[j] == '\x01') {
      while (j < text.size() && !line_end(text[j])) ++j;
    } else {
      lines.push_back('\n');
    }
    i = j + 1;
  }
  return lines;
}

// Leading LFs removed, then the spaces at the end of every line.
std::string WithoutBlankEnds(const std::string& kept) {
  size_t first = kept.find_first_not_of('\n');
  if (first == std::string::npos) first = kept.size();
  // Each line loses the spaces it ends with; a last line without its LF
  // keeps them.
  std::string out;
  out.reserve(kept.size() - first);
  std::string_view rest = std::string_view(kept).substr(first);
  for (size_t lf; (lf = rest.find('\n')) != std::string_view::npos;) {
    size_t end = lf;
    while (end > 0 && rest[end - 1] == ' ') --end;
    out.append(rest.substr(0, end));
    out.push_back('\n');
    rest.remove_prefix(lf + 1);
  }
  out.append(rest);
  return out;
}

// What CleanMessageText does with each byte of the text.
enum ByteClass : uint8_t {
  kCopied,   // goes into the body as it is
  kLineEnd,  // CR, soft CR or LF: a line end
  kControl,  // ^A: the control line up to its line end goes
  kCut,      // NUL without stripping: the rest of the text goes
  kDropped,  // removed by stripping
  kDel,      // DEL when stripping: becomes a space
};

using ByteTable = std::array<ByteClass, 256>;

constexpr ByteTable MakeByteTable(bool strip) {
  ByteTable t{};
  for (int c = 0; c < 256; ++c) {
    if (!strip) {
      t[c] = c == 0 ? kCut : kCopied;
    } else if (c == 9 || (c >= 32 && c <= 126)) {
      t[c] = kCopied;
    } else {
      t[c] = c == 127 ? kDel : kDropped;
    }
  }
  t['\r'] = t['\n'] = t[0x8D] = kLineEnd;
  t[1] = kControl;
  return t;
}

constexpr ByteTable kKeepTable = MakeByteTable(false);
constexpr ByteTable kStripTable = MakeByteTable(true);

}  // namespace

// One pass over the text: LinesWithoutKludges, the strip or the cut and
// WithoutBlankEnds at once.  The spaces a line ends with are taken back out
// of the body when its line end comes, so a last line without one keeps
// them; LFs before the first other byte are left out.
std::string CleanMessageText(std::string_view text, bool strip) {
  const ByteTable& table = strip ? kStripTable : kKeepTable;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  bool started = false;
  size_t i = 0;
  // Words that may hold a byte other than kCopied.
  auto may_hold = [strip](uint64_t w) {
    return strip ? HasByteBelow(w, 32) || HasByteAbove126(w)
                 : HasByteBelow(w, '\r' + 1) || HasByte(w, 0x8D);
  };
  auto special = [&table](uint8_t c) { return table[c] != kCopied; };
  while (i < n) {
    if (table[p[i]] == kCopied) {
      const size_t j = EndOfRun(text, i + 1, may_hold, special);
      out.append(text.data() + i, j - i);
      started = true;
      i = j;
      continue;
    }
    switch (table[p[i]]) {
      case kLineEnd:
        if (started) {
          while (!out.empty() && out.back() == ' ') out.pop_back();
          out.push_back('\n');
        }
        break;
      case kControl:
        while (i < n && kKeepTable[p[i]] != kLineEnd) ++i;
        break;
      case kCut:
        return out;
      case kDel:
        out.push_back(' ');
        started = true;
        break;
      default:
        break;
    }
    ++i;
  }
  return out;
}

bool SoftReturnEndsLine(std::string_view charset) {
  const std::string upper = gw::UpperCase(charset);
  if (upper == "UTF-8" || upper == "UTF8") return false;
  // A C1 control, or a byte the set does not know, is no letter.
  const std::string decoded = gw::DecodeToUtf8("\x8d", charset);
  return decoded == "\xC2\x8D" || decoded == "?";
}

std::string CleanMessageTextUtf8(std::string_view text, bool strip,
                                 std::string_view charset) {
  const std::string lines =
      LinesWithoutKludges(text, SoftReturnEndsLine(charset));
  const std::string utf8 = gw::DecodeToUtf8(lines, charset);
  return WithoutBlankEnds(strip ? gw::PrintableUtf8(utf8) : gw::CutAtNul(utf8));
}

size_t TearPosition(std::string_view body) {
  size_t a = body.rfind("\n--- ");
  size_t b = body.rfind("\n---\n");
  size_t p = 0;
  if (a != std::string_view::npos) p = a + 1;
  if (b != std::string_view::npos) p = std::max(p, b + 1);
  return p;
}

void CutAtTear(std::string* body, size_t tear) { body->resize(tear); }

bool GatedHost(std::string_view body, const std::vector<int16_t>& zones,
               std::string_view domain, std::string* host, size_t* tear) {
  constexpr std::string_view kOrigin = "\n * Origin:";
  *tear = TearPosition(body);
  if (*tear == 0 || zones.empty()) return false;
  size_t origin = body.find(kOrigin, std::min(body.size(), *tear + 3));
  if (origin == std::string_view::npos) return false;
  size_t end = body.find('\n', origin + kOrigin.size());
  if (end == std::string_view::npos) return false;
  std::string_view line = body.substr(origin, end - origin);
  size_t open = line.rfind('(');
  if (open == std::string_view::npos) return false;
  size_t close = line.find(')', open);
  if (close == std::string_view::npos) return false;
  gw::FidoAddress a =
      gw::ParseFidoAddressSpacesOnly(line.substr(open + 1, close - open - 1));
  if (a.net == 0) return false;
  if (a.zone == 0) {
    a.zone = zones.front();
  } else if (std::find(zones.begin(), zones.end(), a.zone) == zones.end()) {
    return false;
  }
  host->clear();
  if (a.point != 0) *host += "p" + gw::DecimalText(a.point) + ".";
  *host += "f" + gw::DecimalText(a.node) + ".n" + gw::DecimalText(a.net) +
           ".z" + gw::DecimalText(a.zone) + "." + std::string(domain);
  return true;
}

namespace {

// While the line has 80 characters or more: at the last space among its
// first 80, the text before it (trailing spaces removed) becomes a line and
// the rest goes on without its leading spaces; without such a space the
// first 79 characters become a line.  So every line has at most 79.  S is
// a string of bytes, or of code points for UTF-8 text.
template <typename S>
S WrapLineOf(std::basic_string_view<typename S::value_type> line) {
  using View = std::basic_string_view<typename S::value_type>;
  S out;
  View s = line;
  auto skip_spaces = [](View v) {
    size_t n = v.find_first_not_of(' ');
    return n == View::npos ? View() : v.substr(n);
  };
  auto trim_right = [](View v) {
    size_t n = v.find_last_not_of(' ');
    return n == View::npos ? View() : v.substr(0, n + 1);
  };
  while (s.size() >= kWrapWidth) {
    size_t space = s.substr(0, kWrapWidth).rfind(' ');
    if (space != View::npos) {
      out += trim_right(s.substr(0, space));
      s = skip_spaces(s.substr(space + 1));
    } else {
      out += s.substr(0, kWrapWidth - 1);
      s = skip_spaces(s.substr(kWrapWidth - 1));
    }
    out += '\n';
  }
  out += s;
  return out;
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    bool incomplete = false;
    size_t n = gw::Utf8SequenceLength(utf8.substr(i), &incomplete);
    if (n == 0) n = 1;
    out.push_back(gw::DecodeUtf8(utf8.substr(i), n));
    i += n;
  }
  return out;
}

std::string Utf8Of(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) gw::AppendUtf8(cp, &out);
  return out;
}

// Every line of 80 characters or more replaced by `wrap` of it.
template <typename Wrap>
std::string WrapLines(std::string_view body, size_t (*length)(std::string_view),
                      Wrap wrap) {
  std::string out;
  out.reserve(body.size() + body.size() / 64);
  size_t start = 0;
  while (true) {
    size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : end - start);
    if (length(line) >= kWrapWidth) {
      out += wrap(line);
    } else {
      out += line;
    }
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

size_t ByteLength(std::string_view s) { return s.size(); }

}  // namespace

std::string WrapLine(std::string_view line) {
  return WrapLineOf<std::string>(line);
}

std::string WrapLongLines(std::string_view body) {
  return WrapLines(body, ByteLength, WrapLine);
}

std::string WrapLongLinesUtf8(std::string_view body) {
  return WrapLines(body, gw::Utf8Length, [](std::string_view line) {
    const std::u32string cps = CodePoints(line);
    return Utf8Of(WrapLineOf<std::u32string>(cps));
  });
}

void FinishLineEnds(std::string* body) {
  size_t keep = body->find_last_not_of('\n');
  keep = keep == std::string::npos ? 0 : keep + 1;
  body->resize(keep);
  body->push_back('\n');
}

}  // namespace ferrit
