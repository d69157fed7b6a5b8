// Encoded words (RFC 2047): non-ASCII text in the header lines of mail and
// news.
//
//   "=?" charset "?" encoding "?" encoded-text "?="
//
// The encoding is B (base64) or Q (quoted-printable alike: "_" a space,
// "=" and two hex digits a byte); the charset may carry a language after
// "*" (RFC 2231).  An encoded word holds no white space and is at most 75
// bytes long; white space between two encoded words is not part of the
// text.  A line holding encoded words is at most 76 bytes long.
#ifndef COMMON_ENCODED_WORDS_H_
#define COMMON_ENCODED_WORDS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// A header value as UTF-8: encoded words decoded (adjacent words of one
// charset joined before their bytes are decoded, the white space between
// adjacent words dropped), every other byte decoded as `charset` ("": as
// undeclared text: UTF-8 when the whole value is valid UTF-8, else
// Latin-1).  A word that cannot be decoded
// (bad base64, a missing "?=") stays as it came.  Line ends (CR, LF) in
// decoded text become spaces.
std::string DecodeHeaderText(std::string_view value,
                             std::string_view charset = "");

// UTF-8 header text as it goes into an article: unchanged when it is ASCII
// (and holds no "=?"); otherwise the span from the first to the last word
// (space-separated) that holds a non-ASCII byte or "=?" becomes encoded
// words in UTF-8, Q (or B when Q would be over half as long again), split
// between characters, each at most 75 bytes, one per line after the first (LF
// and a space between them).  `used` is the number of bytes the line holds
// before the text (the header name, for instance), so that the first line stays
// within 76 bytes where it can.
std::string EncodeHeaderText(std::string_view utf8, size_t used);

}  // namespace gw

#endif  // COMMON_ENCODED_WORDS_H_
