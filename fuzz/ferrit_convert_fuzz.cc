// ferrit's conversion of a stored message into an article, over any
// message text, subject, author and answered message: the header block is
// one LF-ended line per header (continued on lines that begin with a
// space) and ends with an empty line, the body has
// lines of at most 79 characters, ends with exactly one LF, holds no CR,
// NUL or control-A (and only printable text when stripping), and Lines
// counts its lines.
//
// Input: settings bytes, 0xFF, subject field, 0xFF, author, 0xFF, message
// text, 0xFF, the answered message's text.  The first settings byte picks
// the flags and the path mode, the second the time offset, the third the
// timer ticks, the fourth the board's character set (CHARSET: none, CP437
// or UTF-8; with one the body and the header block are valid UTF-8).
#include <algorithm>
#include <string>

#include "common/charset.h"
#include "common/encoded_words.h"
#include "common/stored_message.h"
#include "common/text.h"
#include "common/utf8.h"
#include "exporter/article_convert.h"
#include "exporter/exporter_config.h"
#include "exporter/reply_thread.h"
#include "exporter/subject.h"
#include "fuzz/fuzz_support.h"

namespace {

const host::LocalTime kNow = {1993, 3, 5, 14, 2, 33, 0, 5};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto fields = fuzz::SplitFields(fuzz::AsText(data, size), 5);
  const std::string_view settings = fields[0];
  auto byte = [&](size_t i) {
    return i < settings.size() ? uint8_t(settings[i]) : 0;
  };
  const int flags = byte(0);

  ferrit::ExporterConfig config;
  config.month_string = "JanFebMarAprMayJunJulAugSepOctNovDec";
  ferrit::ExporterSettings& s = config.settings;
  s.strip = !(flags & 1);
  s.strip_tear = flags & 2;
  s.sender = !(flags & 4);
  s.sender_line = s.sender ? "Sender: Pallamar@bbs (Pallamar Ferrit)" : "";
  s.path_mode = ((flags >> 4) % 3) - 1;
  s.path_line = "Path: bbs";
  s.path_value = "gate";
  s.from_host = "bbs";
  s.message_id_suffix = "@bbs>";
  s.time_offset = int16_t(int8_t(byte(1)) * 11);
  if (flags & 64) s.reply_banner.clear();
  if (byte(3) % 3 == 1) s.charset = gw::FindBoardCharset("CP437");
  if (byte(3) % 3 == 2) s.charset = gw::FindBoardCharset("UTF-8");
  const bool utf8 = s.charset != nullptr;

  ferrit::ExportMessage msg;
  gw::SetField(&msg.header.subject, fields[1]);
  gw::SetField(&msg.header.from_name, fields[2]);
  gw::SetField(&msg.header.date_time, "05 Mar 93  14:22:05");
  // The area walk hands over the from-field made address-safe and trimmed.
  msg.author = gw::Trim(gw::AddressSafe(fields[2]));
  msg.newsgroup = "comp.dos";
  if (flags & 8) {
    msg.zones = {2, 1};
    msg.domain = "fidonet.org";
  }

  const std::string_view field(msg.header.subject.data(),
                               msg.header.subject.size());
  const std::string subject =
      utf8 ? ferrit::NormalizeSubject(gw::DecodeHeaderText(
                 gw::CutAtNul(field), s.charset->iconv_name))
           : ferrit::NormalizeSubject(field);
  const ferrit::ParentData parent = ferrit::ParentFromText(
      field, fields[4], subject, utf8 ? s.charset->iconv_name : "");

  ferrit::Article a;
  ferrit::ArticleSender sender;
  ferrit::ConversionState state;
  ferrit::ClockReading clock{kNow, int32_t(byte(2)) * 1000};
  ferrit::ConvertText(config, msg, fields[3], parent, &a, &sender);
  ferrit::FinishArticle(config, msg, sender, clock, &state, &a);

  const std::string& h = a.header_block;
  fuzz::FuzzCheck(h.size() >= 2 && h.compare(h.size() - 2, 2, "\n\n") == 0,
                  "the header block ends with an empty line");
  fuzz::FuzzCheck(h.find("\n\n") == h.size() - 2,
                  "no empty line inside the header block");
  fuzz::FuzzCheck(
      h.find('\r') == std::string::npos && h.find('\0') == std::string::npos,
      "no CR or NUL in the header block");
  fuzz::FuzzCheck(h.find("\nLines:") != std::string::npos, "a Lines line");

  const std::string& b = a.body;
  fuzz::FuzzCheck(!b.empty() && b.back() == '\n', "the body ends with LF");
  fuzz::FuzzCheck(b == "\n" || b.size() < 2 || b[b.size() - 2] != '\n',
                  "one LF at the end");
  fuzz::FuzzCheck(
      b.find_first_of(std::string("\r\x01\0", 3)) == std::string::npos,
      "no CR, control-A or NUL in the body");
  if (utf8) {
    fuzz::FuzzCheck(gw::IsValidUtf8(b), "the body is UTF-8");
    fuzz::FuzzCheck(gw::IsValidUtf8(h), "the header block is UTF-8");
  } else if (s.strip) {
    fuzz::FuzzCheck(std::all_of(b.begin(), b.end(),
                                [](char c) {
                                  return c == '\t' || c == '\n' ||
                                         (c >= 32 && c < 127);
                                }),
                    "only printable text when stripping");
  }
  size_t start = 0;
  for (size_t lf; (lf = b.find('\n', start)) != std::string::npos;
       start = lf + 1) {
    const std::string_view line(b.data() + start, lf - start);
    fuzz::FuzzCheck((utf8 ? gw::Utf8Length(line) : line.size()) <= 79,
                    "no body line above 79 characters");
  }
  fuzz::FuzzCheck(a.line_count == std::count(b.begin(), b.end(), '\n'),
                  "Lines counts the body lines");
  fuzz::FuzzCheck(!a.gated || (flags & 8), "gated only with a zone list");
  return 0;
}
