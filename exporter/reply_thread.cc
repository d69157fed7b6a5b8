#include "exporter/reply_thread.h"

#include <algorithm>
#include <cstring>

#include "common/charset.h"
#include "common/encoded_words.h"
#include "common/host.h"
#include "common/text.h"
#include "common/utf8.h"
#include "exporter/subject.h"

namespace ferrit {
namespace {

// Length of the subject start that has to agree between reply and parent.
constexpr size_t kSubjectMatchLength = 16;

bool SameAt(std::string_view s, size_t at, std::string_view needle) {
  return gw::StartsWithIgnoreCase(s.substr(at), needle);
}

// First occurrence of `needle` at or after `from`, ASCII case ignored.
size_t FindIgnoreCase(std::string_view s, std::string_view needle,
                      size_t from) {
  if (needle.size() > s.size()) return std::string_view::npos;
  if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
  // Only places holding the needle's first byte, in either case, are
  // compared in full; memchr finds them, each case's next one kept until
  // it is passed.
  const size_t last = s.size() - needle.size();
  if (from > last) return std::string_view::npos;
  auto next = [&](char c, size_t at) {
    const void* p = std::memchr(&s[at], c, last + 1 - at);
    return p == nullptr ? std::string_view::npos
                        : size_t(static_cast<const char*>(p) - s.data());
  };
  const char lower = gw::AsciiLower(needle[0]);
  const char upper = gw::AsciiUpper(needle[0]);
  size_t at_lower = next(lower, from);
  size_t at_upper = upper == lower ? std::string_view::npos : next(upper, from);
  while (true) {
    const size_t i = std::min(at_lower, at_upper);
    if (i == std::string_view::npos) return i;
    if (SameAt(s, i, needle)) return i;
    if (i == last) return std::string_view::npos;
    if (at_lower == i) at_lower = next(lower, i + 1);
    if (at_upper == i) at_upper = next(upper, i + 1);
  }
}

// Every `needle` (case ignored) replaced by `with`; the search goes on after
// the inserted text.
std::string ReplaceAllIgnoreCase(std::string_view s, std::string_view needle,
                                 std::string_view with) {
  std::string out;
  size_t from = 0;
  for (size_t at;
       (at = FindIgnoreCase(s, needle, from)) != std::string_view::npos;) {
    out.append(s.substr(from, at - from));
    out.append(with);
    from = at + needle.size();
  }
  out.append(s.substr(from));
  return out;
}

std::string UpperStart(std::string_view s) {
  return gw::UpperCase(s.substr(0, kSubjectMatchLength));
}

// The first 16 characters of UTF-8 text, ASCII letters upper-cased.
std::string UpperStartUtf8(std::string_view s) {
  size_t end = 0;
  for (size_t chars = 0; end < s.size() && chars < kSubjectMatchLength;
       ++chars) {
    bool incomplete = false;
    const size_t n = gw::Utf8SequenceLength(s.substr(end), &incomplete);
    end += n == 0 ? 1 : n;
  }
  return gw::UpperCase(s.substr(0, std::min(end, s.size())));
}

// The References line of a reply without the parent's own Message-ID:
// "References: " + the parent's references with their continuation lines
// joined, then one space; "References: " when the parent has none.
std::string ParentReferences(std::string_view block) {
  constexpr std::string_view kName = "\rReferences: ";
  size_t at = block.find(kName);
  if (at == std::string_view::npos) return "References: ";
  std::string refs =
      "References: " + gw::TrimLeft(block.substr(at + kName.size()));
  size_t cr = 0;
  while ((cr = refs.find('\r', cr)) != std::string::npos) {
    if (cr + 1 < refs.size() && refs[cr + 1] == ' ') {
      refs.erase(cr, 1);
      continue;
    }
    refs.resize(cr);
    break;
  }
  return gw::TrimRight(refs) + " ";
}

}  // namespace

std::string ParentHeaderBlock(std::string_view text) {
  std::string block = "\r";
  block.reserve(text.size() + 1);
  for (char c : text) {
    if (c == '\r') {
      while (block.size() > 1 && block.back() == ' ') block.pop_back();
      if (block.size() > 1 && block.back() == '\r') break;
    }
    block.push_back(c);
  }
  return block;
}

std::string HeaderValue(std::string_view block, std::string_view name) {
  std::string key = "\r" + std::string(name);
  size_t at = block.find(key);
  if (at == std::string_view::npos) return "";
  std::string rest = gw::TrimLeft(block.substr(at + key.size()));
  size_t cr = rest.find('\r');
  if (cr != std::string::npos) rest.resize(cr);
  return gw::TrimRight(rest);
}

ParentData ParentFromText(std::string_view parent_subject_field,
                          std::string_view parent_text,
                          std::string_view reply_subject,
                          std::string_view board_charset) {
  const bool decode = !board_charset.empty();
  std::string parent_charset;
  if (decode) {
    parent_charset = gw::MessageTextCharset(parent_text, board_charset);
  }
  // Header text of the parent as compared and used: UTF-8 with CHARSET.
  const auto text = [&](std::string_view raw) {
    return decode ? gw::DecodeHeaderText(gw::CutAtNul(raw), parent_charset)
                  : std::string(raw);
  };
  // Identifiers and dates: no encoded words, but valid UTF-8 all the same.
  const auto plain = [&](std::string_view raw) {
    return decode ? gw::DecodeToUtf8(gw::CutAtNul(raw), parent_charset)
                  : std::string(raw);
  };
  const auto start = [&](std::string_view s) {
    return decode ? UpperStartUtf8(s) : UpperStart(s);
  };
  if (start(StripReplyPrefix(text(parent_subject_field))) !=
      start(StripReplyPrefix(reply_subject))) {
    return {};
  }
  std::string block =
      ParentHeaderBlock(parent_text.substr(0, kParentTextLimit));
  ParentData p;
  p.date = plain(HeaderValue(block, "Date: "));
  p.from = text(HeaderValue(block, "From: "));
  p.newsgroups = plain(HeaderValue(block, "Newsgroups: "));
  if (p.date.empty() || p.from.empty() || p.newsgroups.empty()) return {};
  std::string followup = HeaderValue(block, "Followup-To:");
  if (!followup.empty()) p.newsgroups = plain(followup);
  p.message_id = plain(HeaderValue(block, "Message-ID: "));
  if (p.message_id.empty()) return {};
  p.references = plain(ParentReferences(block)) + p.message_id;
  // The tosser keeps a Subject line only for a subject too long for the
  // subject field; otherwise the field holds it.
  std::string subject = HeaderValue(block, "Subject: ");
  if (subject.empty()) subject = std::string(parent_subject_field);
  p.subject = "Re: " + StripReplyPrefix(text(subject));
  p.has_parent = true;
  return p;
}

ParentData FindParent(const gw::StoredMessageHeader& reply,
                      std::string_view reply_subject,
                      std::string_view directory,
                      std::string_view board_charset) {
  if (reply.reply_to <= 1) return {};
  // Named as the area walk names the messages it reads; the host finds
  // the file whatever the case of its name.
  const std::string path =
      std::string(directory) + gw::DecimalText(reply.reply_to) + ".msg";
  host::File f;
  int err = 0;
  if (!host::Open(path, host::OpenMode::kRead, &f, &err)) return {};
  int64_t length = host::FileLength(&f);
  gw::StoredMessageHeader header;
  if (length <
          static_cast<int64_t>(gw::StoredMessageHeader::kEncodedLength) + 2 ||
      !gw::ReadHeader(&f, &header, &err)) {
    return {};
  }
  std::string text(
      std::min<int64_t>(length - gw::StoredMessageHeader::kEncodedLength,
                        kParentTextLimit),
      '\0');
  if (!host::ReadExact(&f, text.data(), text.size(), &err)) return {};
  host::Close(&f, &err);
  return ParentFromText(
      std::string_view(header.subject.data(), header.subject.size()), text,
      reply_subject, board_charset);
}

std::string ExpandBanner(std::string_view banner, const ParentData& parent) {
  std::string out = ReplaceAllIgnoreCase(banner, "%d", parent.date);
  out = ReplaceAllIgnoreCase(out, "%f", parent.from);
  return ReplaceAllIgnoreCase(out, "%m", parent.message_id);
}

std::string ArticleBanner(std::string_view banner, const ParentData& parent) {
  if (banner.empty() || !parent.has_parent) return "";
  return ExpandBanner(banner, parent);
}

bool ApplyReplyMarker(std::string* text, char line_end,
                      std::string_view replacement) {
  const std::string marker = std::string("%R") + line_end;
  size_t first = FindIgnoreCase(*text, marker, 0);
  // The marker counts when it starts a line, the text's first line too: in
  // the article the control lines above it are gone, and the banner is
  // most often put at the top of a reply.
  if (first == std::string::npos ||
      (first > 0 && (*text)[first - 1] != line_end)) {
    return false;
  }
  std::string with;
  if (!replacement.empty()) with = std::string(replacement) + line_end;
  *text = ReplaceAllIgnoreCase(*text, marker, with);
  return true;
}

}  // namespace ferrit
