/*
 * Tests FoldReferences, which breaks a long References line at its spaces into CR-ended
 * continuation lines, and RewriteText, which puts a CR-ended header block after any leading ^A
 * control lines, adds the optional lines and moves the closing lines of a gated message into the
 * tail.
 */
#include "exporter/message_rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_support.h"

namespace ferrit {
namespace {

using testing_support::ListDir;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FoldReferencesTest, Cases) {
  const std::string id40 = "<" + std::string(37, 'x') + "@y>";  // 40 bytes
  const std::string short_refs = "References: <a@b> <c@d>";
  const std::string seventy_eight = "References: " + std::string(66, 'z');
  const std::string refs = "References: " + id40 + " " + id40 + " " + id40 +
                           " " + id40 + " " + id40;  // 216 bytes
  // Each output ends with a CR, and a break turns a space into CR plus space. A single 100-byte
  // token therefore sits alone on a continuation line, while the 78-byte line stays whole.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {short_refs, short_refs + "\r"},
      {seventy_eight, seventy_eight + "\r"},
      {"References: " + std::string(100, 'z'),
       "References:\r " + std::string(100, 'z') + "\r"},
      {refs, "References: " + id40 + "\r " + id40 + "\r " + id40 + "\r " +
                 id40 + "\r " + id40 + "\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldReferences(c.in), c.out) << c.in;
  }
}

RewriteInput Input() {
  RewriteInput in;
  in.newsgroups = "comp.a";
  in.subject = "Hello";
  in.path_line = "Path: bbs";
  in.message_id_line = "Message-ID: <1@bbs>";
  in.from_line = "From: a@bbs (A)";
  in.date_line = "Date: Fri, 5 Mar 93 14:22:05 GMT";
  // The Lines line comes from this count, not from the text, so even the empty raw text gets
  // "Lines: 2".
  in.line_count = 2;
  return in;
}

// The expected block has no Path, since keep_path is off. It has no Subject, since "Hello" is
// short and keep_subject is off.
const std::string kBlock =
    "Newsgroups: comp.a\rMessage-ID: <1@bbs>\rFrom: a@bbs (A)\r"
    "Date: Fri, 5 Mar 93 14:22:05 GMT\r";

void NoMarker(std::string*) {}

TEST(RewriteTextTest, HeaderBlockPlacement) {
  ExporterSettings s;
  // Expectations: a LF followed by the 0x8D byte gives "Hi", an empty line and "there". Trailing
  // spaces and trailing empty lines go, and bytes after a NUL are dropped (the 13-byte length
  // keeps the NUL in the input). The block follows the ^A lines, taking the empty line after them
  // or ending a last control line with CR.
  const struct {
    std::string raw;
    std::string text;
  } cases[] = {
      {"Hi\n\x8dthere  \r\r\r", kBlock + "Lines: 2\r\rHi\r\rthere\r"},
      {std::string("\x01"
                   "A\r\x01"
                   "B\nHi\0junk",
                   13),
       "\x01"
       "A\r\x01"
       "B\r" +
           kBlock + "Lines: 2\r\rHi\r"},
      {"\x01"
       "A\r\rHi",
       "\x01"
       "A\r" +
           kBlock + "Lines: 2\r\rHi\r"},
      {"\x01Only", "\x01Only\r" + kBlock + "Lines: 2\r\r"},
      {"", kBlock + "Lines: 2\r\r"},
  };
  for (const auto& c : cases) {
    const RewrittenText r = RewriteText(c.raw, s, Input(), NoMarker);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.tail, "");
  }
}

TEST(RewriteTextTest, OptionalLines) {
  ExporterSettings s;
  s.keep_path = true;
  s.sender_line = "Sender: Pallamar@bbs (Pallamar Ferrit)";
  s.organization_cr = "Organization: Home\r";
  RewriteInput in = Input();
  const std::string subject(72, 's');
  in.subject = subject;
  in.sender_on = true;
  in.references = "References: <a@b>";
  in.signature = "--\rSig\r";
  const RewrittenText r = RewriteText("Hi\r", s, in, NoMarker);
  EXPECT_EQ(r.text, "Path: bbs\rNewsgroups: comp.a\rSubject: " + subject +
                        "\rMessage-ID: <1@bbs>\rFrom: a@bbs (A)\r"
                        "Date: Fri, 5 Mar 93 14:22:05 GMT\rReferences: <a@b>\r"
                        "Sender: Pallamar@bbs (Pallamar Ferrit)\r"
                        "Organization: Home\rLines: 2\r\rHi\r--\rSig\r");
  // A 72-character subject gives a Subject line; 71 characters give none unless keep_subject is
  // set.
  const std::string short_subject(71, 's');
  in.subject = short_subject;
  EXPECT_EQ(RewriteText("Hi\r", s, in, NoMarker).text.find("Subject:"),
            std::string::npos);
  s.keep_subject = true;
  EXPECT_NE(RewriteText("Hi\r", s, in, NoMarker).text.find("Subject:"),
            std::string::npos);
}

TEST(RewriteTextTest, TailOfGatedMessage) {
  ExporterSettings s;
  RewriteInput in = Input();
  in.gated = true;
  // The tear, origin and SEEN-BY lines become the tail, and the empty lines between them are
  // dropped.
  const RewrittenText r =
      RewriteText("Hi\r\r--- Ed\r\r * Origin: X (1:2/3)\r\rSEEN-BY: 2/3\r\r", s,
                  in, NoMarker);
  EXPECT_EQ(r.text, kBlock + "Lines: 2\r\rHi\r");
  EXPECT_EQ(r.tail, "--- Ed\r * Origin: X (1:2/3)\rSEEN-BY: 2/3\r");
  in.gated = false;
  EXPECT_EQ(RewriteText("Hi\r---\rX\r", s, in, NoMarker).tail, "");
  // Without gating, a tear line stays in the text unless strip_tear moves it, and what follows it,
  // into the tail.
  s.strip_tear = true;
  EXPECT_EQ(RewriteText("Hi\r---\rX\r", s, in, NoMarker).tail, "---\rX\r");
}

}  // namespace
}  // namespace ferrit
