/*
 * Table tests of the article-body functions. Each case pairs an input with the expected result and
 * passes its name or input to the failure message, so a broken rule shows which case it came from.
 * The cases follow a message from its stored text to its finished body: cleaning, finding the tear
 * line, gating an origin address, wrapping and ending the lines.
 */
#include "exporter/article_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrit {
namespace {

// Where a hex escape is followed by a hex digit, the literal is split, as in "\x8d" "c" and "\x01"
// "A", so the escape does not swallow the digit. Cases with an embedded NUL give their length
// explicitly (11 and 9) so the string does not end at the NUL. With strip the NUL is dropped, and
// without strip it cuts the text.
TEST(ArticleBodyTest, CleanTextTable) {
  struct Case {
    std::string name, text;
    bool strip;
    std::string want;
  };
  const Case cases[] = {
      {"line ends",
       "a\rb\x8d"
       "c\n",
       true, "a\nb\nc\n"},
      {"control lines anywhere",
       "\x01MSGID: 1\r\x01PID: x\rHi\r--- \r * Origin: o (1/2)\rSEEN-BY: 1\r"
       "\x01PATH: 1/2\r",
       true, "Hi\n---\n * Origin: o (1/2)\nSEEN-BY: 1\n"},
      {"control inside a line", "ab\x01 kludge\rcd\r", true, "abcd\n"},
      {"control line without line end", "Hi\r\x01PATH: 1/2", true, "Hi\n"},
      {"only control lines",
       "\x01"
       "A\r\x01"
       "B\r",
       true, ""},
      {"strip",
       std::string("a\tb\x7f"
                   "c\x02\x80\xff\0d\r",
                   11),
       true, "a\tb cd\n"},
      {"nostrip cuts at NUL", std::string("a\x7f\x80\x02\0tail", 9), false,
       "a\x7f\x80\x02"},
      {"leading LFs and trailing spaces", "\r\r  \rab  \t \rc   \r", true,
       "\nab  \t\nc\n"},
      {"spaces at the end stay", "ab   ", true, "ab   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanMessageText(c.text, c.strip), c.want) << c.name;
  }
}

// "a\n---\nb\n--- \nc\n" gives 8: the LF + "---" + LF is at index 1 and LF + "--- " at index 7,
// and the later one is taken, 1-based. Each of the three zero cases has no LF before its dashes,
// or nothing matching after "---".
TEST(ArticleBodyTest, TearPositionTable) {
  struct Case {
    std::string body;
    size_t want;
  };
  const Case cases[] = {
      {"a\n--- x\n * Origin: y\n", 2}, {"a\n---\nb\n--- \nc\n", 8},
      {"a\n--- x\nb\n---\nc\n", 10},   {"a\n----\n", 0},
      {"--- at start\n", 0},           {"a\n---", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TearPosition(c.body), c.want) << c.body;
}

// Every gated body starts "Hi\n", so the tear LF is at index 2 and the tear is always 3. The
// origin is searched for only after the tear, so an origin before it does not count. The last "("
// on the line is taken, as in the "last parenthesis" case.
TEST(ArticleBodyTest, GatedHostTable) {
  const std::string tail = "--- Ed\n * Origin: Board (";
  struct Case {
    std::string name, body;
    std::vector<int16_t> zones;
    bool gated;
    std::string host;
  };
  const Case cases[] = {
      {"zone in list",
       "Hi\n" + tail + "2:243/100.5)\nSEEN-BY: 1\n",
       {1, 2},
       true,
       "p5.f100.n243.z2.fidonet.org"},
      {"zone not in list", "Hi\n" + tail + "2:243/100.5)\n", {1}, false, ""},
      {"no zone takes the first",
       "Hi\n" + tail + "243/100)\n",
       {2, 1},
       true,
       "f100.n243.z2.fidonet.org"},
      {"net 0", "Hi\n" + tail + "100)\n", {1}, false, ""},
      {"last parenthesis",
       "Hi\n" + tail + "x) (1:2/3)\n",
       {1},
       true,
       "f3.n2.z1.fidonet.org"},
      {"no closing parenthesis", "Hi\n" + tail + "1:2/3\n", {1}, false, ""},
      {"origin without line end", "Hi\n" + tail + "1:2/3)", {1}, false, ""},
      {"no tear line", "Hi\n * Origin: B (1:2/3)\n", {1}, false, ""},
      {"origin before the tear",
       "Hi\n * Origin: B (1:2/3)\n---\n",
       {1},
       false,
       ""},
      {"no zone list", "Hi\n" + tail + "1:2/3)\n", {}, false, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    size_t tear = 0;
    EXPECT_EQ(GatedHost(c.body, c.zones, "fidonet.org", &host, &tear), c.gated)
        << c.name;
    if (c.gated) {
      EXPECT_EQ(host, c.host) << c.name;
      EXPECT_EQ(tear, 3u) << c.name;
    }
  }
}

// x60 actually holds 59 characters. With its two spaces the line is 80 long, the last space among
// the first 80 is at index 60, and the space at 59 is trimmed. A leading space gives an empty
// first line, and the 85 w's then split as 79 + 6.
TEST(ArticleBodyTest, WrapLineTable) {
  const std::string x79(79, 'x'), x60(59, 'a');
  struct Case {
    std::string name, line, want;
  };
  const Case cases[] = {
      {"79 stays", x79, x79},
      {"80 at the space at 60", x60 + "  " + std::string(19, 'b'),
       x60 + "\n" + std::string(19, 'b')},
      {"200 without spaces", std::string(200, 'z'),
       std::string(79, 'z') + "\n" + std::string(79, 'z') + "\n" +
           std::string(42, 'z')},
      {"space at 80", x79 + " tail", x79 + "\ntail"},
      {"leading spaces of the rest go", std::string(79, 'q') + "r    s",
       std::string(79, 'q') + "\nr    s"},
      {"space first", " " + std::string(85, 'w'),
       "\n" + std::string(79, 'w') + "\n" + std::string(6, 'w')},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapLine(c.line), c.want) << c.name;
}

// "last " plus the long line is 106 characters. It breaks at the space after the a's, index 55,
// not at the one after "last", because the last space among the first 80 is taken.
TEST(ArticleBodyTest, WrapLongLinesKeepsShortOnes) {
  std::string long_line = std::string(50, 'a') + " " + std::string(50, 'b');
  EXPECT_EQ(WrapLongLines("one\n" + long_line + "\n\nlast " + long_line),
            "one\n" + std::string(50, 'a') + "\n" + std::string(50, 'b') +
                "\n\nlast " + std::string(50, 'a') + "\n" +
                std::string(50, 'b'));
}

// Trailing LFs are cut back to exactly one, and an empty body, or one of only LFs, becomes a
// single LF.
TEST(ArticleBodyTest, FinishLineEndsTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\n"},     {"\n\n\n", "\n"},   {"a", "a\n"},
      {"a\n", "a\n"}, {"a\n\n\n", "a\n"}, {"a\n\nb", "a\n\nb\n"},
  };
  for (const auto& [in, want] : cases) {
    std::string body = in;
    FinishLineEnds(&body);
    EXPECT_EQ(body, want) << in;
  }
}

}  // namespace
}  // namespace ferrit
