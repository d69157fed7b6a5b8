// HtmlText: readable plain text of an HTML body, made as it streams.
//
// Tags are dropped; the content of <head>, <title>, <script> and <style>
// and of comments is dropped (a <head> left open ends where <body>
// begins); character references (&amp; &eacute; &#233;
// &#xE9;) become their characters; outside <pre> every run of white space
// is one space.  Block elements end lines: <br> one line break, <p>,
// <h1>..<h6>, <blockquote>, <table> an empty line around them, <div>,
// <tr>, <ul>, <ol>, <pre> a line break, <li> a line beginning "* ", <hr> a
// line of dashes; table cells are set apart by a space.
//
// Input and output are UTF-8.  Memory stays bounded: only the current tag
// (its first kMaxTagBytes bytes) and a character reference are held.
#ifndef COMMON_HTML_TEXT_H_
#define COMMON_HTML_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

inline constexpr size_t kMaxTagBytes = 256;

struct HtmlText {
  enum class State { kText, kTag, kComment, kEntity };
  State state = State::kText;
  std::string tag;       // the current tag's start
  char quote = 0;        // inside a quoted attribute value of a tag
  std::string entity;    // a character reference being read
  std::string skipping;  // the element whose content is dropped, or ""
  int pre = 0;           // depth of <pre>
  bool space = false;    // a space is due before the next text
  int breaks = 2;        // line breaks at the end of the output (2: many)
  int owed = 0;          // line breaks due before the next text
  int dashes = 0;        // "-" seen at the end of a comment
};

// Appends the text of the next piece of HTML.
void HtmlToText(HtmlText* h, std::string_view html, std::string* out);
// The HTML has ended: what is held is written out.
void FinishHtml(HtmlText* h, std::string* out);

}  // namespace gw

#endif  // COMMON_HTML_TEXT_H_
