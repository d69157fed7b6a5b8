// UTF-8: the text form every character set is converted through.
//
// Byte layout of one character (code point U+0000..U+10FFFF, surrogates
// U+D800..U+DFFF excluded), the shortest form only:
//
//   U+0000..U+007F     0xxxxxxx
//   U+0080..U+07FF     110xxxxx 10xxxxxx
//   U+0800..U+FFFF     1110xxxx 10xxxxxx 10xxxxxx
//   U+10000..U+10FFFF  11110xxx 10xxxxxx 10xxxxxx 10xxxxxx
//
// Anything else (a lone continuation byte, an overlong form, a cut
// sequence) is not UTF-8.  Text read from outside is checked one character
// at a time with Utf8SequenceLength; what the converters write is always
// valid.
#ifndef COMMON_UTF8_H_
#define COMMON_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// The length of the valid character that starts s, 1 for an ASCII byte; 0
// when s does not start with one.  *incomplete is set when s ends inside
// what is so far a valid start (more bytes could complete it).
size_t Utf8SequenceLength(std::string_view s, bool* incomplete);

// True when the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view s);

// Appends the UTF-8 form of code point `cp` (at most U+10FFFF, no
// surrogate; anything else gives U+FFFD).
void AppendUtf8(char32_t cp, std::string* out);

// The code point of the valid character of `length` bytes that starts s.
char32_t DecodeUtf8(std::string_view s, size_t length);

// The number of characters of valid UTF-8 text.
size_t Utf8Length(std::string_view s);

// The longest start of s of at most `max_bytes` bytes that does not end
// inside a UTF-8 character (for text in a single-byte set, `utf8` false,
// simply the first max_bytes bytes).
std::string_view CutAtCharBoundary(std::string_view s, size_t max_bytes,
                                   bool utf8);

// PrintableOnly of UTF-8 text: TAB, LF, 32-126 and every character from
// U+00A0 on are kept, DEL becomes a space, other control characters (C0
// and C1) are dropped.
std::string PrintableUtf8(std::string_view s);

// s without a character cut short at its end (a UTF-8 text cut by bytes).
std::string_view WithoutCutTail(std::string_view s);

}  // namespace gw

#endif  // COMMON_UTF8_H_
