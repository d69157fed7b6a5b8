/*
 * Turns one stored message into a Usenet article in three stages that fill the same Article.
 * ConvertMessage reads the text after the header if it is not already held, works out the
 * message's character set and looks up the answered message. It then calls ConvertText for the
 * subject, groups, body, gated origin, banner, wrapping and author, then AttachSignature, then
 * FinishArticle for the Path, Message-ID, Date and header block. The ArticleSender that
 * ConvertText fills feeds both later stages, and ConversionState keeps the last Message-ID from
 * one message to the next so that IDs within a run keep rising. With CHARSET the text is worked on
 * in UTF-8, and each value gets two forms: one in the message's own set for the rewrite, and one
 * as encoded words for the article.
 */
#include "exporter/article_convert.h"

#include <algorithm>

#include "common/charset.h"
#include "common/dates.h"
#include "common/encoded_words.h"
#include "common/gateway_log.h"
#include "common/text.h"
#include "common/utf8.h"
#include "exporter/article_body.h"
#include "exporter/signature.h"
#include "exporter/subject.h"

namespace ferrit {
namespace {

// Drops each space that follows a space, so "John  Smith" gives "John Smith"; tabs and a single
// leading space are kept.
std::string ReduceSpaceRuns(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// Header values come from message files and signature files; a line end or
// NUL byte inside one would break the article's header block (or the
// rewritten message's), so each becomes a space.
void KeepOnOneLine(std::string* value) {
  for (char& c : *value) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
}

// True when a line of the body is long enough to be wrapped.
bool HasLongLine(std::string_view body) {
  // Walks the body line by line up to each LF, and also checks a last line that has no LF; a line
  // of exactly kWrapWidth bytes already counts as long.
  for (size_t start = 0; start < body.size();) {
    const size_t lf = body.find('\n', start);
    const size_t end = lf == std::string_view::npos ? body.size() : lf;
    if (end - start >= kWrapWidth) return true;
    start = end + 1;
  }
  return false;
}

// Counts LF bytes only, so text after the last LF is not counted; ConvertText calls this after
// FinishLineEnds.
int CountLines(std::string_view body) {
  int n = 0;
  for (size_t at = body.find('\n'); at != std::string_view::npos;
       at = body.find('\n', at + 1)) {
    ++n;
  }
  return n;
}

// Views all size() bytes of the field without stopping at a NUL; callers that need only the text
// cut it with CutAtNul.
std::string_view FieldView(const auto& field) {
  return std::string_view(field.data(), field.size());
}

// What every article carries with CHARSET.
constexpr std::string_view kMimeLines =
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: 8bit\n";

}  // namespace

ClockReading ReadClock() {
  ClockReading c;
  c.now = host::Now();
  c.ticks = host::ClockTicks();
  return c;
}

// NextId never returns an id below the last one stored, so storing it here lets the next call see
// it; the year, month and day come from that id. Two messages at tick 0xf3a12 give "f3a12" and
// then "f3a13". The month name is taken from month_string exactly as configured, case included.
std::string MessageIdLine(const ExporterConfig& config,
                          const ClockReading& clock, ConversionState* state) {
  const IdState now{clock.now.year, clock.now.month, clock.now.day,
                    clock.ticks};
  const IdState id = NextId(state->last_id, now);
  state->last_id = id;
  return "Message-ID: <" + gw::DecimalText(id.year) +
         gw::MonthName(config.month_string, id.month) +
         gw::DecimalText(id.day) + "." +
         gw::LowerCase(gw::HexText(static_cast<uint32_t>(id.tick))) +
         config.settings.message_id_suffix;
}

// FidoDateToMinutes turns the field into a minute count and hands back the seconds text
// separately, so time_offset moves only hours, minutes and the date. For example, 14:22:05 with an
// offset of 300 gives 19:22:05.
std::string DateLine(const ExporterConfig& config,
                     const gw::StoredMessageHeader& header,
                     const host::LocalTime& now) {
  std::string seconds;
  int32_t stamp =
      gw::FidoDateToMinutes(FieldView(header.date_time), now, &seconds);
  stamp += config.settings.time_offset;
  return "Date: " + gw::MinutesToRfcDate(stamp, config.month_string) + seconds +
         " " + config.settings.time_zone;
}

// After spaces become dots, each run of dots collapses to one: "A. .B" becomes "a. .b", then
// "a...b", then "a.b".
std::string AddressForm(std::string_view author) {
  std::string user = gw::LowerCase(ReduceSpaceRuns(author));
  std::replace(user.begin(), user.end(), ' ', '.');
  std::string out;
  out.reserve(user.size());
  for (char c : user) {
    if (c == '.' && !out.empty() && out.back() == '.') continue;
    out.push_back(c);
  }
  return out;
}

namespace {

std::string MessageCharset(std::string_view text,
                           const ExporterSettings& settings) {
  // An empty result means no conversion; SubjectOf and FindParent's callers test for it.
  if (settings.charset == nullptr) return "";
  return gw::MessageTextCharset(text, settings.charset->iconv_name);
}

// The value of an article's From line, UTF-8: the name in a comment
// ("address (name)") made encoded words inside the parentheses, so that
// they stay a comment; any other value as its words need it.
std::string ArticleFromValue(std::string_view utf8) {
  // The length of the prefix is passed on, so the encoded words' line length counts it.
  constexpr size_t kUsed = 6;  // "From: "
  const size_t open = utf8.find('(');
  const size_t close = utf8.rfind(')');
  // The comment is split out only when the text before "(" and after ")" would come back unchanged
  // from encoding. In that case only the name inside becomes encoded words and the parentheses
  // stay plain; otherwise the whole value is encoded.
  if (open != std::string_view::npos && close != std::string_view::npos &&
      open < close) {
    const std::string_view head = utf8.substr(0, open + 1);
    const std::string_view tail = utf8.substr(close);
    if (gw::EncodeHeaderText(head, 0) == head &&
        gw::EncodeHeaderText(tail, 0) == tail) {
      return std::string(head) +
             gw::EncodeHeaderText(utf8.substr(open + 1, close - open - 1),
                                  kUsed + head.size()) +
             std::string(tail);
    }
  }
  return gw::EncodeHeaderText(utf8, kUsed);
}

std::string SubjectOf(const gw::StoredMessageHeader& header,
                      std::string_view charset) {
  // Without a charset the raw field is normalized as it is; with one, the field is cut at its NUL
  // and decoded to UTF-8 first.
  if (charset.empty()) return NormalizeSubject(FieldView(header.subject));
  return NormalizeSubject(
      gw::DecodeHeaderText(gw::CutAtNul(FieldView(header.subject)), charset));
}

// The author's name and address and the From line: in the message's own
// set for the rewrite and, with CHARSET (`utf8`), with the name as encoded
// words for the article.
void SetAuthor(const ExportMessage& msg, bool utf8, Article* a,
               ArticleSender* sender) {
  // With CHARSET the name is decoded from the header's from_name field rather than taken from
  // msg.author, and the address uses its ASCII transliteration.
  if (utf8) {
    const std::string author = gw::Trim(gw::AddressSafeText(gw::DecodeToUtf8(
        gw::CutAtNul(FieldView(msg.header.from_name)), a->charset)));
    sender->author = ReduceSpaceRuns(author);
    // The address is ASCII: the name transliterated.
    sender->user =
        AddressForm(gw::Trim(gw::AddressSafe(gw::AsciiForm(author))));
  } else {
    sender->author = ReduceSpaceRuns(msg.author);
    sender->user = AddressForm(msg.author);
  }
  // Relies on sender->host, which ConvertText sets before it calls this function.
  const std::string address = sender->user + "@" + sender->host;
  const std::string comment = " (" + sender->author + ")";
  a->from_line =
      "From: " + address +
      (utf8 ? " (" + gw::EncodeFromUtf8(sender->author, a->charset) + ")"
            : comment);
  // The rewrite's From line keeps the name in the message's own set, while the article gets
  // encoded words; without CHARSET both lines are the same.
  a->article_from_line =
      utf8 ? "From: " + ArticleFromValue(address + comment) : a->from_line;
}

}  // namespace

void ConvertText(const ExporterConfig& config, const ExportMessage& msg,
                 std::string_view text, const ParentData& parent, Article* a,
                 ArticleSender* sender) {
  const ExporterSettings& set = config.settings;
  // With CHARSET the text is taken into UTF-8, and what goes back into the
  // message is put into its own set again.
  const bool utf8 = set.charset != nullptr;
  a->charset = MessageCharset(text, set);
  // Always true without CHARSET; with it, SoftReturnEndsLine decides for the message's set.
  a->soft_return = !utf8 || SoftReturnEndsLine(a->charset);
  const auto own_set = [&](std::string_view u) {
    return utf8 ? gw::EncodeFromUtf8(u, a->charset) : std::string(u);
  };
  // A reply takes its subject and groups from the parent; any other message takes them from its
  // own header and area.
  if (parent.has_parent) {
    a->subject = parent.subject;
    a->newsgroups = parent.newsgroups;
  } else {
    a->subject = SubjectOf(msg.header, a->charset);
    a->newsgroups = msg.newsgroup;
  }
  a->references = parent.references;
  // These values can come from message or parent text that holds CR, LF or NUL; the test gives
  // "a,\nb" becoming "a, b".
  KeepOnOneLine(&a->subject);
  KeepOnOneLine(&a->newsgroups);
  KeepOnOneLine(&a->references);
  a->body = utf8 ? CleanMessageTextUtf8(text, set.strip, a->charset)
                 : CleanMessageText(text, set.strip);
  a->gated = false;
  a->sender_on = false;
  // GatedHost is tried only when the message has a zone list. On success it sets the origin's host
  // and the tear position, and the body is cut there; otherwise the configured host is used and
  // the tear line is cut only with strip_tear.
  size_t tear = 0;
  if (!msg.zones.empty() &&
      GatedHost(a->body, msg.zones, msg.domain, &sender->host, &tear)) {
    a->gated = true;
    CutAtTear(&a->body, tear);
    a->sender_on = set.sender;
  } else {
    sender->host = set.from_host;
    if (set.strip_tear && (tear = TearPosition(a->body)) > 0) {
      CutAtTear(&a->body, tear);
    }
  }
  // The banner carries text of the answered message into the body after
  // the body was cleaned: it gets the same character rules, on one line.
  std::string banner = ArticleBanner(
      utf8 ? gw::DecodeToUtf8(set.reply_banner, set.charset->iconv_name)
           : set.reply_banner,
      parent);
  // The banner is formatted after the body was cleaned, so it goes through the same rules here:
  // one line, no \x01, and only printable bytes when strip is set.
  KeepOnOneLine(&banner);
  std::erase(banner, '\x01');
  if (set.strip)
    banner = utf8 ? gw::PrintableUtf8(banner) : gw::PrintableOnly(banner);
  a->kept_banner.clear();
  // kept_banner is set only when ApplyReplyMarker put the banner into the body.
  if (ApplyReplyMarker(&a->body, '\n', banner))
    a->kept_banner = own_set(banner);
  // UTF-8 bodies always go through the wrapper; plain ones only when HasLongLine finds a line to
  // wrap.
  if (utf8) {
    a->body = WrapLongLinesUtf8(a->body);
  } else if (HasLongLine(a->body)) {
    a->body = WrapLongLines(a->body);
  }
  // Line ends are finished before the count, so line_count matches the body that is written out.
  FinishLineEnds(&a->body);
  a->line_count = CountLines(a->body);
  SetAuthor(msg, utf8, a, sender);
  a->article_subject = a->subject;
  if (utf8) {
    // 9 is the length of "Subject: ". The subject is encoded from UTF-8 first and only then turned
    // back into the message's own set.
    a->article_subject = gw::EncodeHeaderText(a->subject, 9);
    a->subject = own_set(a->subject);
  }
}

bool AttachSignature(const ExporterConfig& config, const ExportMessage& msg,
                     const ArticleSender& sender, Article* a, int* err) {
  *err = 0;
  // Gated messages never get a signature and return true with *err at 0.
  if (a->gated) return true;
  // The lookup uses the author's address form, such as "john.smith".
  int entry = FindSignature(config.signatures, sender.user);
  if (entry < 0) return true;
  SignatureFound found;
  if (!OpenSignature(msg.directory, config.signatures[entry].file,
                     &a->signature, &found, err)) {
    return false;
  }
  // A From line from the signature file replaces both forms; with CHARSET its address is decoded
  // from the configured set and encoded again for each form.
  if (found.has_from) {
    a->from_line = "From: " + found.from_address;
    a->article_from_line = a->from_line;
    if (config.settings.charset != nullptr) {
      const std::string utf8 = gw::DecodeToUtf8(
          found.from_address, config.settings.charset->iconv_name);
      a->from_line = "From: " + gw::EncodeFromUtf8(utf8, a->charset);
      a->article_from_line = "From: " + ArticleFromValue(utf8);
    }
    KeepOnOneLine(&a->from_line);
    a->sender_on = config.settings.sender;
  }
  // Signature lines count toward the article's Lines header.
  a->line_count += a->signature.line_count;
  return true;
}

void FinishArticle(const ExporterConfig& config, const ExportMessage& msg,
                   const ArticleSender& sender, const ClockReading& clock,
                   ConversionState* state, Article* a) {
  const ExporterSettings& set = config.settings;
  // In user-only mode a gated message gets "Path: ferrit"; in prefixed mode it gets the bare
  // path_value, and a local one gets path_value followed by "!user". Any other mode uses the fixed
  // path_line.
  switch (set.path_mode) {
    case kPathUserOnly:
      a->path_line = a->gated ? "Path: ferrit" : "Path: " + sender.user;
      break;
    case kPathPrefixed:
      a->path_line = a->gated ? "Path: " + set.path_value
                              : "Path: " + set.path_value + "!" + sender.user;
      break;
    default:
      a->path_line = set.path_line;
  }
  // This call advances state, so it runs exactly once per article.
  a->message_id_line = MessageIdLine(config, clock, state);
  a->date_line = DateLine(config, msg.header, clock.now);
  std::string& h = a->header_block;
  // relay_line is either empty or ends in its own LF, and it always comes first.
  h = set.relay_line;
  h += a->path_line + "\n";
  h += "Newsgroups: " + a->newsgroups + "\n";
  h += "Subject: " + a->article_subject + "\n";
  h += a->message_id_line + "\n";
  h += a->article_from_line + "\n";
  h += a->date_line + "\n";
  // references already holds the "References: " prefix and is empty when there is no parent.
  if (!a->references.empty()) h += a->references + "\n";
  if (a->sender_on && !set.sender_line.empty()) h += set.sender_line + "\n";
  if (set.charset != nullptr) {
    if (set.has_organization) {
      // 14 is the length of "Organization: ".
      h +=
          "Organization: " +
          gw::EncodeHeaderText(
              gw::DecodeToUtf8(set.organization, set.charset->iconv_name), 14) +
          "\n";
    }
    h += kMimeLines;
  } else {
    // organization_lf is either empty or a whole line with its LF.
    h += set.organization_lf;
  }
  // The padded number brings its own leading space (a count of 3 gives "Lines: 3"), and the blank
  // line ends the header block.
  h += "Lines:" + gw::SignPaddedDecimal(a->line_count) + "\n\n";
}

bool ConvertMessage(const ExporterConfig& config, const ExportMessage& msg,
                    const ClockReading& clock, ConversionState* state,
                    Article* article, gw::Failure* failure) {
  int err = 0;
  int close_err = 0;
  // The Article may still hold an open signature file from the previous message. It is closed and
  // its counters zeroed because AttachSignature only sets them when a signature is found.
  if (host::IsOpen(article->signature.file)) {
    host::Close(&article->signature.file, &close_err);
  }
  article->signature.start = 0;
  article->signature.line_count = 0;
  article->signature.byte_count = 0;
  std::string read;
  if (!msg.have_text && !ReadMessageText(msg.file, msg.length, &read, &err)) {
    // A failed read of the message text ends the run with kExitHighWaterMark.
    return gw::Fail(
        failure, kExitHighWaterMark,
        gw::ErrMessage(err, "Error reading input file " + msg.path));
  }
  const std::string_view text = msg.have_text ? msg.text : read;
  // The charset is worked out here as well, so that the parent's subject is matched in decoded
  // form; ConvertText works it out again for itself.
  const std::string charset = MessageCharset(text, config.settings);
  ParentData parent = FindParent(
      msg.header, SubjectOf(msg.header, charset), msg.directory,
      config.settings.charset != nullptr ? config.settings.charset->iconv_name
                                         : "");
  ArticleSender sender;
  ConvertText(config, msg, text, parent, article, &sender);
  if (!AttachSignature(config, msg, sender, article, &err)) {
    return gw::Fail(failure, kExitSignature,
                    gw::ErrMessage(err, kSignatureReadError));
  }
  FinishArticle(config, msg, sender, clock, state, article);
  return true;
}

bool ReadMessageText(host::File* f, int64_t length, std::string* text,
                     int* err) {
  constexpr int64_t kHeader = gw::StoredMessageHeader::kEncodedLength;
  text->clear();
  // A file no longer than the header has empty text, and the result is true.
  if (length <= kHeader) return true;
  if (!host::Seek(f, kHeader, err)) return false;
  text->resize(static_cast<size_t>(length - kHeader));
  return host::ReadExact(f, text->data(), text->size(), err);
}

}  // namespace ferrit
