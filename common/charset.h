// Character sets: a board's set, and the conversion of text from any set
// into it, through UTF-8.
//
// A board keeps its messages in one character set, named by its CHARSET
// setting and marked in each message by a CHRS control line (FTS-5003):
//
//   ^A "CHRS: " identifier " " level CR        ^ACHRS: CP437 2
//
// The sets known by name are the table in charset.cc (CP437, CP850, CP852,
// CP866, LATIN-1, LATIN-2, KOI8-R, UTF-8 and a few more); a CHRS or
// CODEPAGE line may name any set the C library's converter (iconv) knows.
//
// Text is converted in two steps, both streaming (a character split
// between two pieces is held back until the next piece):
//   * decoding: bytes in a set into valid UTF-8.  Text whose set is
//     unknown, not declared, UTF-8 or US-ASCII is taken as UTF-8 where it
//     is valid UTF-8 and as Latin-1 (its printable range; 0x80..0x9F as
//     Windows-1252) where it is not, one character at a time.  A byte that
//     is invalid in a declared set becomes "?";
//   * encoding: UTF-8 into a set.  A character the set lacks becomes its
//     transliteration (common/transliteration.h), else "?", so the result is
//     always a valid sequence of the set.
// The converter is told the character sets by name only; no conversion
// depends on the locale.
#ifndef COMMON_CHARSET_H_
#define COMMON_CHARSET_H_

#include <string>
#include <string_view>

namespace gw {

struct BoardCharset {
  std::string_view name;        // CHARSET value and CHRS identifier
  int level;                    // CHRS level: 2, or 4 for UTF-8
  std::string_view iconv_name;  // the converter's name of the set
  bool utf8;                    // characters may take several bytes
};

// The set of a CHARSET value or CHRS identifier (ASCII case ignored, a few
// old identifiers such as IBMPC accepted); nullptr when it is not one of
// the table.
const BoardCharset* FindBoardCharset(std::string_view name);

// The CHRS control line of a set, ^A to CR.
std::string ChrsLine(const BoardCharset& set);

// The converter's name of the set a message's control line names: "CHRS:
// CP866 2" (any identifier: a known one by the table, another as it
// stands) or "CODEPAGE: 866".  "" when the line is neither.
std::string CharsetOfKludge(std::string_view kludge);

// The characters of a single-byte set that keeps ASCII as it is, as the
// converter gives them (defined in charset.cc).
struct ByteTable;

// The converter's name of the set a stored message's text declares in a
// control line (^A CHRS or CODEPAGE, the first one found); "" when none.
std::string CharsetOfMessageText(std::string_view text);

// The converter's name of the set a stored message's text is in: the one
// its control line declares when the converter knows that set, else the
// board's set `board` (text marked with a set nothing here can read is
// taken as the board's own).
std::string MessageTextCharset(std::string_view text, std::string_view board);

// Decoding into UTF-8.  Holds a converter: not to be copied.
struct TextDecoder {
  TextDecoder() = default;
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  enum class Mode { kUtf8OrLatin1, kTable, kConverter };
  Mode mode = Mode::kUtf8OrLatin1;
  const ByteTable* table = nullptr;  // kTable: a single-byte set
  void* converter = nullptr;         // kConverter: an iconv_t
  std::string held;  // the start of a character cut at a piece's end
};

// Sets the decoder for text in `charset` (a MIME name such as
// "iso-8859-2", or a converter's name), and empties it.  False when the
// set is unknown: the decoder then takes the text as undeclared.
bool SetDecoderCharset(TextDecoder* d, std::string_view charset);

// Appends the UTF-8 form of the next piece of text; `last` flushes what is
// held (a cut character then counts as invalid).
void DecodeText(TextDecoder* d, std::string_view piece, bool last,
                std::string* out);

// Encoding from UTF-8.  Holds a converter: not to be copied.
struct TextEncoder {
  TextEncoder() = default;
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  // A single-byte target, or another one through an iconv_t; neither:
  // the target is UTF-8.
  const ByteTable* table = nullptr;
  void* converter = nullptr;
  std::string held;
};

// Sets the encoder for the set of converter name `charset`.  False when
// the converter does not know it.
bool SetEncoderCharset(TextEncoder* e, std::string_view charset);

// Appends the next piece of valid UTF-8 text, in the encoder's set.
void EncodeText(TextEncoder* e, std::string_view utf8, bool last,
                std::string* out);

// Whole texts at once.
std::string DecodeToUtf8(std::string_view text, std::string_view charset);
std::string EncodeFromUtf8(std::string_view utf8, std::string_view charset);

// The ASCII form of UTF-8 text: transliterated, other characters dropped.
std::string AsciiForm(std::string_view utf8);

}  // namespace gw

#endif  // COMMON_CHARSET_H_
