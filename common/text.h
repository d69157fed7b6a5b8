// Byte-string primitives shared by every program of the suite.
//
// Text is handled as plain bytes: no character set is assumed and case
// conversion touches the ASCII letters only.  Positions are 1-based and a
// search that finds nothing yields 0, because the configuration, header and
// file-name parsers of the programs are written in those terms and their edge
// behaviour (what an empty string gives, which bytes count as blanks, where a
// number stops) is part of the file formats they read.
//
// A "blank" is the space (32) unless a function says it also takes the tab.
#ifndef COMMON_TEXT_H_
#define COMMON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Single ASCII bytes; every other byte is left as it is.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Character access: the byte's code 0-255, or -1 when there is no such byte
// (position outside 1..length).
int CharCodeAt(std::string_view s, int p);

// Searching.  Positions are 1-based; 0 means not found.
int FindChar(std::string_view s, char c);
// Position of the first occurrence of `needle` at or after `start`, or 0.
int FindText(std::string_view s, std::string_view needle, int start = 1);
// Up to `n` bytes of s from position p; "" when p lies outside 1..length.
std::string_view Mid(std::string_view s, int p,
                     size_t n = std::string_view::npos);

// Numbers.  Leading spaces (not tabs) are skipped, then one optional sign,
// then decimal digits up to the first other byte.  0 when there is no digit.
// ParseInt16Wrapped wraps like a signed 16-bit value, ParseLong like a
// signed 32-bit one.
int16_t ParseInt16Wrapped(std::string_view s);
int32_t ParseLong(std::string_view s);
// Leading spaces skipped, hex digits (either case) up to the first other byte,
// wrapped to 16 bits.
int16_t ParseHex(std::string_view s);

// Space-delimited words: only code 32 separates, runs count as one.
int WordCount(std::string_view s);
// The n-th word (1-based), or "" when s has fewer words.
std::string Word(std::string_view s, int n);

// Trims.  The Blanks variants remove spaces and tabs, the others spaces only.
std::string TrimBlanksLeft(std::string_view s);
std::string TrimBlanksRight(std::string_view s);
std::string TrimBlanks(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Trim(std::string_view s);

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// True when a and b are equal apart from the case of ASCII letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// True when s begins with prefix, compared without regard to ASCII case.
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);

// The bytes before the first NUL (all of s when it holds none).
std::string CutAtNul(std::string_view s);
// For a decoder that streams: the next piece with the bytes `held` back
// from the last one in front of it.  *held is emptied; the bytes live in
// *joined when there were any held.
std::string_view AfterHeld(std::string* held, std::string_view piece,
                           std::string* joined);
// Keeps TAB, LF and 32-126; DEL becomes a space; all other bytes are dropped.
std::string PrintableOnly(std::string_view s);
// Stops at the first NUL; drops 1-31, ! ( ) , / : ; < = > @, DEL and 128-255.
std::string AddressSafe(std::string_view s);
// As AddressSafe, but keeps 128-255: a name in a character set.
std::string AddressSafeText(std::string_view s);
// In place: every byte equal to the single byte of `from` becomes the single
// byte of `to`.  Nothing happens unless both are exactly one byte long.
void ReplaceChar(std::string* s, std::string_view from, std::string_view to);
// In place: first byte upper-cased by clearing bit 5; the rest lower-cased by
// setting bit 5, except that after an apostrophe in second place the third
// byte is upper-cased instead.  Non-letters get the same bit operations.
void ProperName(std::string* s);

// Decimal text of a number as the console prints it: a leading space for a
// non-negative value (" 5"), a minus sign otherwise ("-5").
std::string SignPaddedDecimal(int64_t n);
// Decimal text without any blank ("5", "-5").
std::string DecimalText(int64_t n);
// Two decimal digits of v modulo 100, taken as 0..99 ("05"; -1 gives "99").
std::string TwoDigits(int64_t v);
// Upper-case hexadecimal of a 32-bit value without leading zeros ("0" for 0).
std::string HexText(uint32_t v);
// Exactly `digits` upper-case hexadecimal digits of v (leading zeros; the
// lowest digits when v needs more).
std::string HexDigits(uint32_t v, int digits);

// 32-bit masks with bits numbered 1..32; bit n is 2^(n-1), n reduced modulo 32
// after subtracting 1 (bit 33 is bit 1).
uint32_t BitSet(uint32_t mask, int n);
uint32_t BitClear(uint32_t mask, int n);

}  // namespace gw

#endif  // COMMON_TEXT_H_
