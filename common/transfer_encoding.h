// Content transfer encodings (RFC 2045): base64 and quoted-printable, the
// two ways mail and news carry 8-bit and binary data in 7-bit lines.
//
//   base64            groups of 4 characters of A-Z a-z 0-9 + / for 3
//                     bytes, "=" padding the last group; any other
//                     character (line ends among them) is ignored
//   quoted-printable  "=" and two hex digits stand for a byte; "=" at the
//                     end of a line joins it to the next (a soft line
//                     break); white space at the end of a line is padding
//
// The decoders stream: the MIME reader hands them each line in pieces,
// followed by the line's end, never a whole part at once.  Malformed input
// is never an error: an "=" that starts no valid escape stays as it came,
// and a base64 group cut short gives the bytes its characters hold.
#ifndef COMMON_TRANSFER_ENCODING_H_
#define COMMON_TRANSFER_ENCODING_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// The value of two hex digits (either case; the caller has checked them).
int HexByte(char high, char low);

// Base64 of bytes, with padding, on one line.
std::string EncodeBase64(std::string_view bytes);

// Decodes base64 text that holds nothing but the alphabet and "=" padding
// at its end (padding may be missing).  False otherwise.
bool DecodeBase64Strict(std::string_view text, std::string* bytes);

struct Base64Decoder {
  uint32_t bits = 0;
  int count = 0;        // characters in `bits` (0..3)
  int64_t decoded = 0;  // bytes decoded so far
};

// Decodes the next piece; with `out` nullptr only counts the bytes.
void DecodeBase64(Base64Decoder* d, std::string_view piece, std::string* out);
// The bytes a last cut group still holds.
void FinishBase64(Base64Decoder* d, std::string* out);

// Blanks held at most at a piece's end while they may be the line's
// padding (a line has at most 76 bytes); longer runs are text.
inline constexpr size_t kMaxHeldPadding = 1024;

struct QuotedPrintableDecoder {
  std::string held;  // "=" or "=" and a digit, or blanks, at a piece end
};

// Decodes the next piece of a line.
void DecodeQuotedPrintable(QuotedPrintableDecoder* d, std::string_view piece,
                           std::string* out);
// The line ends: its padding is dropped.  True when it ended in a soft
// break (the caller then writes no line break after it).
bool EndQuotedPrintableLine(QuotedPrintableDecoder* d, std::string* out);

}  // namespace gw

#endif  // COMMON_TRANSFER_ENCODING_H_
