// Transliteration: a close form in plain ASCII of a character that a board's
// character set lacks.
//
// Covers the Latin letters with diacritics and the ligatures of Latin-1 and
// Latin Extended-A (U+00F6 o with diaeresis gives "o", U+00DF sharp s
// "ss", U+00C6 "AE", U+0142 l with stroke "l"), the signs of Latin-1
// (U+00A3 pound "GBP", U+00BD one half " 1/2", U+00A9 "(C)"), the common
// punctuation (typographic quotes, dashes, the ellipsis, the euro sign) and
// the Russian and Ukrainian Cyrillic alphabet (the name Ivan in Cyrillic
// gives "Ivan").
// Combining diacritical marks have an empty form: they are dropped, so
// decomposed text loses only its accents.  The table is the program's own,
// the same whatever the locale.
#ifndef COMMON_TRANSLITERATION_H_
#define COMMON_TRANSLITERATION_H_

#include <string_view>

namespace gw {

// The ASCII form of `cp`; false when it has none (the caller writes "?").
// *form may be empty (a combining mark).
bool Transliterate(char32_t cp, std::string_view* form);

}  // namespace gw

#endif  // COMMON_TRANSLITERATION_H_
