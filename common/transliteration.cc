/*
 * Looks a code point up in a short list of single mappings first, so those entries win over any
 * range. Combining marks U+0300..U+036F come next and give an empty form. Otherwise one of three
 * "~"-separated tables is indexed by the offset from its first code point. Forms are views into
 * static literals, so they outlive the call. A Latin-1 form of "?" counts as having no form.
 */
#include "common/transliteration.h"

namespace gw {

namespace {

// U+00A0..U+00FF, one form each; forms are separated by "~".
constexpr std::string_view kLatin1 =
    " ~!~c~GBP~?~JPY~|~S~\"~(C)~a~<<~!~~(R)~-~o~+/-~2~3~'~u~P~.~,~1~o~>>~"
    " 1/4~ 1/2~ 3/4~?~"
    "A~A~A~A~A~A~AE~C~E~E~E~E~I~I~I~I~D~N~O~O~O~O~O~x~O~U~U~U~U~Y~TH~ss~"
    "a~a~a~a~a~a~ae~c~e~e~e~e~i~i~i~i~d~n~o~o~o~o~o~/~o~u~u~u~u~y~th~y";

// U+0100..U+017F.
constexpr std::string_view kLatinExtendedA =
    "A~a~A~a~A~a~C~c~C~c~C~c~C~c~D~d~D~d~E~e~E~e~E~e~E~e~E~e~G~g~G~g~G~g~G~g~"
    "H~h~H~h~I~i~I~i~I~i~I~i~I~i~IJ~ij~J~j~K~k~k~L~l~L~l~L~l~L~l~L~l~N~n~N~n~"
    "N~n~'n~N~n~O~o~O~o~O~o~OE~oe~R~r~R~r~R~r~S~s~S~s~S~s~S~s~T~t~T~t~T~t~"
    "U~u~U~u~U~u~U~u~U~u~U~u~W~w~Y~y~Y~Z~z~Z~z~Z~z~s";

// U+0410..U+044F (CYRILLIC CAPITAL A .. SMALL YA), the capitals first.
constexpr std::string_view kCyrillic =
    "A~B~V~G~D~E~Zh~Z~I~Y~K~L~M~N~O~P~R~S~T~U~F~Kh~Ts~Ch~Sh~Shch~~Y~~E~Yu~Ya~"
    "a~b~v~g~d~e~zh~z~i~y~k~l~m~n~o~p~r~s~t~u~f~kh~ts~ch~sh~shch~~y~~e~yu~ya";

// One code point with its form, for characters outside the tables or overriding an entry in one.
struct Single {
  char32_t cp;
  std::string_view form;
};

// Scanned in order before the range tables; U+00A0 also sits in the Latin-1 table, and the entry
// here is the one used.
constexpr Single kSingles[] = {
    {0x0401, "Yo"}, {0x0451, "yo"}, {0x0404, "Ye"},  {0x0454, "ye"},
    {0x0406, "I"},  {0x0456, "i"},  {0x0407, "Yi"},  {0x0457, "yi"},
    {0x0490, "G"},  {0x0491, "g"},  {0x2010, "-"},   {0x2011, "-"},
    {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},   {0x2015, "-"},
    {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},   {0x201B, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},  {0x201F, "\""},
    {0x2020, "+"},  {0x2022, "o"},  {0x2026, "..."}, {0x2030, "%o"},
    {0x2039, "<"},  {0x203A, ">"},  {0x20AC, "EUR"}, {0x2122, "(TM)"},
    {0x2212, "-"},  {0x00A0, " "},  {0x2002, " "},   {0x2003, " "},
    {0x2009, " "},  {0x200B, ""},   {0xFEFF, ""},    {0x0152, "OE"},
};

// The n-th "~"-separated form of a table.
std::string_view Nth(std::string_view table, size_t n) {
  // Nth("A~b~C", 1) skips one "~" to start at 2 and ends at the next "~", giving "b". The last
  // form has no "~" after it and runs to the end. Two adjacent "~" give an empty view.
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) start = table.find('~', start) + 1;
  const size_t end = table.find('~', start);
  return table.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

bool Transliterate(char32_t cp, std::string_view* form) {
  for (const Single& s : kSingles) {
    if (s.cp == cp) {
      *form = s.form;
      return true;
    }
  }
  if (cp >= 0x0300 && cp <= 0x036F) {  // combining marks
    *form = "";
    return true;
  }
  if (cp >= 0x00A0 && cp <= 0x00FF) {
    *form = Nth(kLatin1, cp - 0x00A0);
    // Latin-1 entries given as "?" report false, so the caller writes its own "?".
    return *form != "?";
  }
  if (cp >= 0x0100 && cp <= 0x017F) {
    *form = Nth(kLatinExtendedA, cp - 0x0100);
    return true;
  }
  if (cp >= 0x0410 && cp <= 0x044F) {
    *form = Nth(kCyrillic, cp - 0x0410);
    // An empty Cyrillic form (written "~~") still returns true, so the character is dropped rather
    // than replaced.
    return true;
  }
  return false;
}

}  // namespace gw
