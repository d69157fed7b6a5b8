/*
 * Converts message text between board character sets and UTF-8, and reads the set a message
 * declares in its CHRS or CODEPAGE kludges. SetDecoderCharset picks one of three ways to decode.
 * Undeclared text is taken as UTF-8 with a Latin-1 fallback per byte. Single-byte sets that keep
 * ASCII go through a cached table built from iconv. Other sets go through an iconv converter owned
 * by the decoder. Encoding uses a table or converter the other way, with a transliteration or "?"
 * for characters the set lacks. Pieces must come in order with `last` on the final one, since cut
 * sequences wait in `held`.
 */
#include "common/charset.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <unordered_map>

#include "common/text.h"
#include "common/transliteration.h"
#include "common/utf8.h"

namespace gw {

// reverse maps each code point back to the lowest byte that decodes to it.
struct ByteTable {
  char32_t cp[256];
  bool valid[256];
  std::unordered_map<char32_t, unsigned char> reverse;
};

namespace {

// Each entry holds the name written in CHRS lines, the level ChrsLine puts after it, and the name
// handed to iconv.
constexpr BoardCharset kBoardSets[] = {
    {"CP437", 2, "CP437", false},         {"CP850", 2, "CP850", false},
    {"CP852", 2, "CP852", false},         {"CP866", 2, "CP866", false},
    {"CP1250", 2, "CP1250", false},       {"CP1251", 2, "CP1251", false},
    {"CP1252", 2, "CP1252", false},       {"LATIN-1", 2, "ISO-8859-1", false},
    {"LATIN-2", 2, "ISO-8859-2", false},  {"LATIN-5", 2, "ISO-8859-9", false},
    {"LATIN-9", 2, "ISO-8859-15", false}, {"KOI8-R", 2, "KOI8-R", false},
    {"KOI8-U", 2, "KOI8-U", false},       {"UTF-8", 4, "UTF-8", true},
};

// Old identifiers still found in CHRS lines.
struct Alias {
  std::string_view name;
  std::string_view set;
};
// Aliases are compared after trimming and upper-casing, so "utf8" also finds UTF-8.
constexpr Alias kAliases[] = {
    {"IBMPC", "CP437"},         {"+7_FIDO", "CP866"},
    {"ISO-8859-1", "LATIN-1"},  {"ISO-8859-2", "LATIN-2"},
    {"ISO-8859-15", "LATIN-9"}, {"UTF8", "UTF-8"},
};

iconv_t AsIconv(void* p) { return static_cast<iconv_t>(p); }
// iconv_open reports failure as (iconv_t)-1, not as a null pointer.
bool Opened(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

void Close(void** converter) {
  if (*converter != nullptr) iconv_close(AsIconv(*converter));
  *converter = nullptr;
}

// Opens a converter; nullptr when it does not know a set.
void* OpenConverter(std::string_view to, std::string_view from) {
  const iconv_t cd =
      iconv_open(std::string(to).c_str(), std::string(from).c_str());
  return Opened(cd) ? static_cast<void*>(cd) : nullptr;
}

// Converts `in` whole; false on any error.
bool ConvertWhole(iconv_t cd, std::string_view in, std::string* out) {
  // Resets the shift state so each input starts fresh on a stateful set.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The input is one byte or one UTF-8 sequence; output longer than 64 bytes fails with E2BIG and
  // counts as an error.
  char buffer[64];
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == size_t(-1)) return false;
  // The flush call writes any closing shift sequence of the set.
  if (iconv(cd, nullptr, nullptr, &dst, &dst_left) == size_t(-1)) return false;
  out->assign(buffer, size_t(dst - buffer));
  return true;
}

// Tables kept at most: the names come from outside (any MIME charset), so
// what they can make the program hold is bounded; a set beyond them is
// converted through the converter itself.
constexpr size_t kMaxTables = 64;

// The table of a single-byte set that keeps ASCII, as the converter gives
// it; nullptr for any other set.
std::unique_ptr<ByteTable> BuildTable(const std::string& key) {
  std::unique_ptr<ByteTable> table;
  void* converter = OpenConverter("UTF-8", key);
  if (converter == nullptr) return table;
  table = std::make_unique<ByteTable>();
  for (int b = 0; b < 256 && table != nullptr; ++b) {
    const char byte = static_cast<char>(b);
    std::string utf8;
    bool incomplete = false;
    table->valid[b] = false;
    table->cp[b] = 0;
    if (!ConvertWhole(AsIconv(converter), std::string_view(&byte, 1), &utf8)) {
      // EINVAL on a single byte means it starts a longer sequence, so the set is multi-byte. An
      // ASCII byte that fails means the set does not keep ASCII. Either case drops the table.
      // Other failures only leave that byte invalid.
      if (errno == EINVAL || b < 0x80) table.reset();
      continue;
    }
    const size_t n = Utf8SequenceLength(utf8, &incomplete);
    // Each byte must give exactly one character, and bytes below 0x80 must give themselves.
    if (n == 0 || n != utf8.size() ||
        (b < 0x80 && DecodeUtf8(utf8, n) != char32_t(b))) {
      table.reset();
      continue;
    }
    table->valid[b] = true;
    table->cp[b] = DecodeUtf8(utf8, n);
  }
  if (table != nullptr) {
    // Filling from 255 down lets the lowest of two bytes with the same code point win.
    for (int b = 255; b >= 0; --b) {
      if (table->valid[b]) {
        table->reverse[table->cp[b]] = static_cast<unsigned char>(b);
      }
    }
  }
  Close(&converter);
  return table;
}

// The cached table of a single-byte set (BuildTable); nullptr for any
// other set, and for a new set once kMaxTables are held.
const ByteTable* SingleByteTable(std::string_view charset) {
  static std::map<std::string, std::unique_ptr<ByteTable>> tables;
  const std::string key = UpperCase(charset);
  auto found = tables.find(key);
  if (found != tables.end()) return found->second.get();
  // Once 64 sets are cached, a new name gets nullptr, and SetDecoderCharset falls back to a
  // converter.
  if (tables.size() >= kMaxTables) return nullptr;
  std::unique_ptr<ByteTable> table = BuildTable(key);
  if (table == nullptr) return nullptr;
  return (tables[key] = std::move(table)).get();
}

// Latin-1 as undeclared and ISO-8859-1 text is read: 0x80..0x9F as
// Windows-1252 gives them where it has a character, else as Latin-1.
const ByteTable& Latin1Table() {
  // Built on first use. Without a WINDOWS-1252 table, every byte decodes to its own code point.
  static const ByteTable* table = [] {
    static ByteTable t;
    const std::unique_ptr<ByteTable> windows = BuildTable("WINDOWS-1252");
    const ByteTable* w = windows.get();
    for (int b = 0; b < 256; ++b) {
      t.valid[b] = true;
      // For example, 0xE9 stays U+00E9, and a byte in 0x80..0x9F that Windows-1252 leaves
      // undefined keeps its own C1 code point.
      t.cp[b] = (b >= 0x80 && b < 0xA0 && w != nullptr && w->valid[b])
                    ? w->cp[b]
                    : char32_t(b);
    }
    return &t;
  }();
  return *table;
}

bool IsLatin1Name(std::string_view upper) {
  return upper == "ISO-8859-1" || upper == "ISO_8859-1" || upper == "LATIN1" ||
         upper == "L1" || upper == "ISO8859-1" || upper == "WINDOWS-1252" ||
         upper == "CP1252";
}

bool IsUndeclaredName(std::string_view upper) {
  return upper.empty() || upper == "UTF-8" || upper == "UTF8" ||
         upper == "US-ASCII" || upper == "ASCII" || upper == "ANSI_X3.4-1968";
}

// Copies the run of ASCII bytes that starts at in[i] (every set here keeps
// ASCII as it is); returns where it ends.
size_t CopyAscii(std::string_view in, size_t i, std::string* out) {
  size_t run = i;
  while (run < in.size() && static_cast<unsigned char>(in[run]) < 0x80) {
    ++run;
  }
  out->append(in.substr(i, run - i));
  return run;
}

// Valid UTF-8 sequences pass unchanged. A byte that starts none is read as Latin-1, so a lone 0xE9
// becomes the two bytes of U+00E9. A sequence cut by the end of a non-last piece waits in d->held.
void DecodeUtf8OrLatin1(TextDecoder* d, std::string_view in, bool last,
                        std::string* out) {
  const ByteTable& latin1 = Latin1Table();
  size_t i = 0;
  while (i < in.size()) {
    i = CopyAscii(in, i, out);
    if (i == in.size()) break;
    bool incomplete = false;
    const size_t n = Utf8SequenceLength(in.substr(i), &incomplete);
    if (n > 0) {
      out->append(in.substr(i, n));
      i += n;
    } else if (incomplete && !last) {
      d->held.assign(in.substr(i));
      return;
    } else {
      AppendUtf8(latin1.cp[static_cast<unsigned char>(in[i])], out);
      ++i;
    }
  }
}

void DecodeByTable(const ByteTable& table, std::string_view in,
                   std::string* out) {
  size_t i = 0;
  while (i < in.size()) {
    // Each pass copies an ASCII run and then maps high bytes until the next ASCII byte. Bytes the
    // set lacks become "?". No bytes are held, since every byte stands alone.
    for (i = CopyAscii(in, i, out);
         i < in.size() && static_cast<unsigned char>(in[i]) >= 0x80; ++i) {
      const unsigned char b = static_cast<unsigned char>(in[i]);
      if (table.valid[b]) {
        AppendUtf8(table.cp[b], out);
      } else {
        out->push_back('?');
      }
    }
  }
}

void DecodeByConverter(TextDecoder* d, std::string_view in, bool last,
                       std::string* out) {
  const iconv_t cd = AsIconv(d->converter);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[4096];
  while (true) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    const size_t r =
        iconv(cd, src_left > 0 ? &src : nullptr, &src_left, &dst, &dst_left);
    const int e = errno;
    std::string chunk(buffer, size_t(dst - buffer));
    // The converter may pass bytes it should not; what is handed on is
    // checked all the same.
    if (!IsValidUtf8(chunk)) {
      std::string checked;
      TextDecoder plain;
      DecodeUtf8OrLatin1(&plain, chunk, true, &checked);
      chunk = std::move(checked);
    }
    out->append(chunk);
    if (r != size_t(-1)) {
      if (src_left == 0) break;
      continue;
    }
    // The full buffer has already been appended, so the loop continues with a fresh one.
    if (e == E2BIG) continue;
    // A sequence cut by the end of a non-last piece is held back for the next call.
    if (e == EINVAL && !last) {
      d->held.assign(src, src_left);
      return;
    }
    // An invalid or cut sequence: one byte of it becomes "?".
    out->push_back('?');
    ++src;
    --src_left;
    // The state is reset so the byte after the skipped one starts a new sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (src_left == 0) break;
  }
  // On the last piece, the closing shift sequence is written out.
  if (last) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dst_left);
    out->append(buffer, size_t(dst - buffer));
  }
}

// Appends what stands for `cp` in a set that lacks it.
void AppendStandIn(char32_t cp, std::string* out) {
  std::string_view form;
  if (Transliterate(cp, &form)) {
    out->append(form);
  } else {
    out->push_back('?');
  }
}

void EncodeByTable(const ByteTable& table, std::string_view in,
                   std::string* out) {
  size_t i = 0;
  while (i < in.size()) {
    i = CopyAscii(in, i, out);
    if (i == in.size()) break;
    bool incomplete = false;
    size_t n = Utf8SequenceLength(in.substr(i), &incomplete);
    if (n == 0) n = 1;  // not expected: the input is valid
    const char32_t cp = DecodeUtf8(in.substr(i), n);
    auto found = table.reverse.find(cp);
    if (found != table.reverse.end()) {
      out->push_back(static_cast<char>(found->second));
    } else {
      AppendStandIn(cp, out);
    }
    i += n;
  }
}

// One character per iconv call, so a character the set lacks replaces only itself.
void EncodeByConverter(iconv_t cd, std::string_view in, std::string* out) {
  size_t i = 0;
  while (i < in.size()) {
    bool incomplete = false;
    size_t n = Utf8SequenceLength(in.substr(i), &incomplete);
    if (n == 0) n = 1;
    std::string converted;
    if (ConvertWhole(cd, in.substr(i, n), &converted)) {
      out->append(converted);
    } else {
      AppendStandIn(DecodeUtf8(in.substr(i), n), out);
    }
    i += n;
  }
}

}  // namespace

// Aliases are applied before the lookup: "ISO-8859-1" becomes "LATIN-1".
const BoardCharset* FindBoardCharset(std::string_view name) {
  std::string upper = UpperCase(Trim(name));
  for (const Alias& a : kAliases) {
    if (upper == a.name) upper = std::string(a.set);
  }
  for (const BoardCharset& set : kBoardSets) {
    if (upper == set.name) return &set;
  }
  return nullptr;
}

// With the table above, the UTF-8 set gives "\x01CHRS: UTF-8 4\r".
std::string ChrsLine(const BoardCharset& set) {
  return "\x01"
         "CHRS: " +
         std::string(set.name) + " " + DecimalText(set.level) + "\r";
}

// A known set gives its iconv name and an unknown one its identifier as written. A CODEPAGE number
// is prefixed with "CP". Any other kludge gives "".
std::string CharsetOfKludge(std::string_view kludge) {
  if (StartsWithIgnoreCase(kludge, "CHRS:")) {
    const std::string id = Word(TrimBlanks(kludge.substr(5)), 1);
    if (id.empty()) return "";
    const BoardCharset* set = FindBoardCharset(id);
    return set != nullptr ? std::string(set->iconv_name) : id;
  }
  if (StartsWithIgnoreCase(kludge, "CODEPAGE:")) {
    const std::string number = Word(TrimBlanks(kludge.substr(9)), 1);
    if (number.empty()) return "";
    return "CP" + number;
  }
  return "";
}

// Each kludge runs from \x01 to the next CR, LF or \x01. The first one that names a set wins.
std::string CharsetOfMessageText(std::string_view text) {
  size_t at = 0;
  while ((at = text.find('\x01', at)) != std::string_view::npos) {
    ++at;
    size_t end = text.find_first_of("\r\n\x01", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string set = CharsetOfKludge(text.substr(at, end - at));
    if (!set.empty()) return set;
  }
  return "";
}

std::string MessageTextCharset(std::string_view text, std::string_view board) {
  const std::string own = CharsetOfMessageText(text);
  TextDecoder known;
  // The decoder only tests whether the declared set can be decoded; if not, the board's set is
  // used.
  if (own.empty() || !SetDecoderCharset(&known, own)) return std::string(board);
  return own;
}

TextDecoder::~TextDecoder() { Close(&converter); }

// Clears the converter, held bytes and table first, so a decoder can be reused for another set.
// The checks run in order: undeclared names, Latin-1 names, a table, then a converter. On false,
// the mode stays UTF-8 or Latin-1.
bool SetDecoderCharset(TextDecoder* d, std::string_view charset) {
  Close(&d->converter);
  d->held.clear();
  d->table = nullptr;
  d->mode = TextDecoder::Mode::kUtf8OrLatin1;
  const std::string upper = UpperCase(Trim(charset));
  if (IsUndeclaredName(upper)) return true;
  if (IsLatin1Name(upper)) {
    d->mode = TextDecoder::Mode::kTable;
    d->table = &Latin1Table();
    return true;
  }
  if ((d->table = SingleByteTable(upper)) != nullptr) {
    d->mode = TextDecoder::Mode::kTable;
    return true;
  }
  if ((d->converter = OpenConverter("UTF-8", upper)) != nullptr) {
    d->mode = TextDecoder::Mode::kConverter;
    return true;
  }
  return false;
}

void DecodeText(TextDecoder* d, std::string_view piece, bool last,
                std::string* out) {
  std::string joined;
  piece = AfterHeld(&d->held, piece, &joined);
  switch (d->mode) {
    case TextDecoder::Mode::kUtf8OrLatin1:
      DecodeUtf8OrLatin1(d, piece, last, out);
      break;
    case TextDecoder::Mode::kTable:
      DecodeByTable(*d->table, piece, out);
      break;
    case TextDecoder::Mode::kConverter:
      DecodeByConverter(d, piece, last, out);
      break;
  }
}

TextEncoder::~TextEncoder() { Close(&converter); }

// Latin-1 names get no special table here: they are encoded through the table iconv gives. False
// when iconv does not know the set.
bool SetEncoderCharset(TextEncoder* e, std::string_view charset) {
  Close(&e->converter);
  e->held.clear();
  e->table = nullptr;
  const std::string upper = UpperCase(Trim(charset));
  if (upper == "UTF-8" || upper == "UTF8") return true;
  if ((e->table = SingleByteTable(upper)) != nullptr) return true;
  e->converter = OpenConverter(upper, "UTF-8");
  return e->converter != nullptr;
}

void EncodeText(TextEncoder* e, std::string_view utf8, bool last,
                std::string* out) {
  std::string joined;
  utf8 = AfterHeld(&e->held, utf8, &joined);
  // Before the last piece, whatever WithoutCutTail leaves off the end waits in e->held.
  const size_t whole = last ? utf8.size() : WithoutCutTail(utf8).size();
  e->held.assign(utf8.substr(whole));
  utf8 = utf8.substr(0, whole);
  if (e->table != nullptr) {
    EncodeByTable(*e->table, utf8, out);
  } else if (e->converter != nullptr) {
    EncodeByConverter(AsIconv(e->converter), utf8, out);
  } else if (IsValidUtf8(utf8)) {
    out->append(utf8);
  } else {
    // Not what the encoder is given; still, nothing invalid goes out.
    TextDecoder plain;
    DecodeUtf8OrLatin1(&plain, utf8, true, out);
  }
}

std::string DecodeToUtf8(std::string_view text, std::string_view charset) {
  TextDecoder d;
  // The result is ignored: an unknown set leaves the mode at UTF-8 or Latin-1.
  SetDecoderCharset(&d, charset);
  std::string out;
  DecodeText(&d, text, true, &out);
  return out;
}

std::string EncodeFromUtf8(std::string_view utf8, std::string_view charset) {
  TextEncoder e;
  std::string out;
  // A target iconv does not know gets the ASCII form instead.
  if (!SetEncoderCharset(&e, charset)) return AsciiForm(utf8);
  EncodeText(&e, utf8, true, &out);
  return out;
}

std::string AsciiForm(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    bool incomplete = false;
    size_t n = Utf8SequenceLength(utf8.substr(i), &incomplete);
    if (n == 0) n = 1;
    std::string_view form;
    // A character with no transliteration is dropped, not replaced.
    if (Transliterate(DecodeUtf8(utf8.substr(i), n), &form)) out.append(form);
    i += n;
  }
  return out;
}

}  // namespace gw
