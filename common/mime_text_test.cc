/*
 * A table of bodies, each fed through MimeText in pieces of 1, 7 and 1000 bytes, must give the
 * same board text for every piece size. The cases cover charset conversion, quoted-printable and
 * base64, HTML, the choice made inside multipart/alternative, attachment lines and malformed
 * multiparts.
 */
#include "common/mime_text.h"

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace gw {
namespace {

// The board text of a body, fed in pieces of `step` bytes.
std::string BoardText(const std::string& type, const std::string& encoding,
                      const std::string& body, const std::string& charset,
                      size_t step = 5) {
  // The body part comes from the type and transfer encoding alone, with no disposition.
  MimeText m;
  std::string out;
  StartMimeText(&m, BodyPart(type, encoding, ""), charset,
                [&](std::string_view t) { out.append(t); });
  for (size_t i = 0; i < body.size(); i += step) {
    FeedMimeText(&m, std::string_view(body).substr(i, step));
  }
  FinishMimeText(&m);
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  return testing_support::LfLines(lines);
}

TEST(MimeTextTest, BodiesAsTheBoardShowsThem) {
  struct Case {
    // The fields are the case name, Content-Type, transfer encoding, body, board charset and
    // expected board text. In the attachment case, "AAAA" decodes to 3 bytes and "AAA=" to 2,
    // hence "5 bytes". The quoted-printable case shows "umbroc=" joining the next line and its
    // trailing blanks dropped. The case with the missing boundary gives the preamble as the text.
    std::string name, type, encoding, body, charset, text;
  } cases[] = {
      {"plain UTF-8 to CP437", "text/plain; charset=utf-8", "",
       Lines({"Gr\xC3\xBC\xC3\x9F"
              "e aus M\xC3\xBCnchen"}),
       "CP437",
       Lines({"Gr\x81\xE1"
              "e aus M\x81nchen"})},
      {"undeclared Latin-1 to UTF-8", "", "",
       Lines({"Gr\xFC\xDF"
              "e"}),
       "UTF-8",
       Lines({"Gr\xC3\xBC\xC3\x9F"
              "e"})},
      {"quoted-printable", "text/plain; charset=iso-8859-1", "quoted-printable",
       Lines({"Gr=FC=DFe umbroc=", "hen.  "}), "CP437",
       Lines({"Gr\x81\xE1"
              "e umbrochen."})},
      {"base64 with CR LF", "text/plain; charset=utf-8", "base64",
       Lines({"SmHDtnJnDQpsaW5lIHR3bw0K"}), "ISO-8859-1",
       Lines({"Ja\xF6rg", "line two"})},
      {"unknown charset", "text/plain; charset=x-nonsense", "",
       Lines({"caf\xC3\xA9"}), "CP437", Lines({"caf\x82"})},
      {"html only", "text/html", "", Lines({"<p>a &amp; b</p><p>c<br>d</p>"}),
       "CP437", Lines({"a & b", "", "c", "d"})},
      {"alternative takes the plain part", "multipart/alternative; boundary=x",
       "",
       Lines({"--x", "Content-Type: text/plain", "", "plain", "--x",
              "Content-Type: text/html", "", "<b>html</b>", "--x--"}),
       "CP437", Lines({"plain"})},
      {"alternative without plain part, html first",
       "multipart/alternative; boundary=x", "",
       Lines({"--x", "Content-Type: text/html", "", "<b>html</b>", "--x",
              "Content-Type: application/rtf", "", "{\\rtf}", "--x--"}),
       "CP437", Lines({"html"})},
      {"alternative with plain after html", "multipart/alternative; boundary=x",
       "",
       Lines({"--x", "Content-Type: text/html", "", "<b>html</b>", "--x",
              "Content-Type: text/plain", "", "plain", "--x--"}),
       "CP437", Lines({"plain"})},
      {"mixed with an attachment", "multipart/mixed; boundary=\"m\"", "",
       Lines({"preamble", "--m", "", "text one", "--m",
              "Content-Type: application/pdf; name=\"r.pdf\"",
              "Content-Transfer-Encoding: base64", "", "AAAA", "AAA=", "--m",
              "Content-Type: text/plain", "", "text two", "--m--", "epilogue"}),
       "CP437",
       Lines({"text one",
              "[Attachment not gated: r.pdf, application/pdf, 5 "
              "bytes]",
              "text two"})},
      {"missing boundary keeps the text", "multipart/mixed; boundary=zz", "",
       Lines({"just text", "--not it"}), "CP437",
       Lines({"just text", "--not it"})},
      {"truncated part", "multipart/mixed; boundary=zz", "",
       Lines({"--zz", "Content-Type: text/plain", "", "cut"}) + "sho", "CP437",
       Lines({"cut", "sho"})},
      {"bad base64 in an attachment", "multipart/mixed; boundary=zz", "",
       Lines({"--zz", "Content-Type: image/gif",
              "Content-Transfer-Encoding: base64", "", "!!!!", "--zz--"}),
       "CP437", Lines({"[Attachment not gated: image/gif, 0 bytes]"})},
  };
  for (const Case& c : cases) {
    // Pieces of 1 byte split every escape, multibyte character, CR LF and boundary line, while
    // pieces of 1000 bytes hand each body over whole.
    for (size_t step : {1, 7, 1000}) {
      EXPECT_EQ(c.text, BoardText(c.type, c.encoding, c.body, c.charset, step))
          << c.name << " in pieces of " << step;
    }
  }
}

}  // namespace
}  // namespace gw
