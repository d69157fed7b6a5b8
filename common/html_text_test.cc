#include "common/html_text.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(HtmlTextTest, HtmlBecomesReadableText) {
  struct Case {
    std::string html, text;
  } cases[] = {
      {"<html><head><title>t</title><style>p{}</style></head><body>"
       "Hello   <b>world</b>!</body></html>",
       "Hello world!\n"},
      {"<ul><li>one<li>two</ul>", "* one\n* two\n"},
      {"&eacute;&#233;&#xE9; &bogus; &amp",
       "\xC3\xA9\xC3\xA9\xC3\xA9 &bogus; &amp\n"},
      {"<!-- <p>gone</p> -->x<a href='a>b'>link</a>", "xlink\n"},
      {"<pre>a\n  b</pre>c", "a\n  b\nc\n"},
      // Nothing of dropped content goes out, character references
      // included.
      {"<script>if (a && b &lt; c) x();</script>ok", "ok\n"},
      // A head left open ends where the body begins.
      {"<html><head><meta charset=utf-8><body><p>Hello</p></body></html>",
       "Hello\n"},
  };
  for (const Case& c : cases) {
    HtmlText h;
    std::string out;
    for (char ch : c.html) HtmlToText(&h, std::string_view(&ch, 1), &out);
    FinishHtml(&h, &out);
    EXPECT_EQ(c.text, out) << c.html;
  }
}

}  // namespace
}  // namespace gw
