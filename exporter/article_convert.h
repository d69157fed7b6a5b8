// Conversion of one stored message into a Usenet article.
//
// The article is a header block and a body, both with LF line ends, and an
// optional signature read from the user's signature file:
//
//   Relay-Version: Pallamar Ferrit MS-DOS v0.81; site bbs LF   (optional)
//   Path: bbs!john.smith LF
//   Newsgroups: comp.dos LF
//   Subject: Re: Disk LF
//   Message-ID: <1993Mar5.f3a12@bbs> LF
//   From: john.smith@bbs (John Smith) LF
//   Date: Fri, 5 Mar 93 19:22:05 GMT LF
//   References: <a@x> <b@y> LF                                 (a reply)
//   Sender: Pallamar@bbs (Pallamar Ferrit) LF                  (optional)
//   Organization: ... LF                                       (optional)
//   Lines: 12 LF
//   LF
//   body lines LF ...
//   signature lines LF ...
//
// Lines counts the body and signature lines.  A message that came in from
// another FidoNet system through a gated area is sent from the address in
// its origin line (see article_body.h), without signature; a message
// written here is sent from the user's name at the configured host.  The
// Message-ID is made from today's date and the timer tick count; within one
// run no tick count is used twice.
//
// The conversion reads the answered message (reply_thread.h) and the
// signature file; everything else is done by pure functions over the
// message's header and text, so that ConvertText and FinishArticle together
// convert a message without touching any file.
#ifndef EXPORTER_ARTICLE_CONVERT_H_
#define EXPORTER_ARTICLE_CONVERT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host.h"
#include "common/stored_message.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"
#include "exporter/reply_thread.h"

namespace ferrit {

// The clock at conversion time.
struct ClockReading {
  host::LocalTime now;
  int32_t ticks = 0;  // timer ticks since midnight
};
ClockReading ReadClock();

// Who the article is from: the From address is user@host.
struct ArticleSender {
  std::string user;    // the author in address form
  std::string host;    // the from-host, or the gated origin's host
  std::string author;  // the author name with runs of spaces reduced
};

// "Message-ID: <1993Mar5.f3a12" + suffix: year, month name, day, the tick
// count in lower-case hex, raised above the last one made (NextId).
std::string MessageIdLine(const ExporterConfig& config,
                          const ClockReading& clock, ConversionState* state);

// "Date: Fri, 5 Mar 93 19:22:05 GMT" from the header's date field, moved
// by the time offset.
std::string DateLine(const ExporterConfig& config,
                     const gw::StoredMessageHeader& header,
                     const host::LocalTime& now);

// The author in address form: runs of spaces reduced, lower case, spaces
// become "." and ".." becomes "." ("John  Q. Public" gives john.q.public).
std::string AddressForm(std::string_view author);

// Subject, newsgroups, body, gated origin, reply banner, line count and
// From line from the message's text (all bytes after its header) and its
// parent (a default ParentData when there is none).  Pure.
void ConvertText(const ExporterConfig& config, const ExportMessage& msg,
                 std::string_view text, const ParentData& parent,
                 Article* article, ArticleSender* sender);

// Looks the user up in the signature table and attaches the file; a
// "From:" first line replaces the From line.  Only for messages not gated.
// False with *err set when the file cannot be read.
bool AttachSignature(const ExporterConfig& config, const ExportMessage& msg,
                     const ArticleSender& sender, Article* article, int* err);

// Path, Message-ID and Date lines and the header block.  Pure.
void FinishArticle(const ExporterConfig& config, const ExportMessage& msg,
                   const ArticleSender& sender, const ClockReading& clock,
                   ConversionState* state, Article* article);

// The whole conversion of a selected message: its text read from the open
// file, the parent looked up, ConvertText, AttachSignature, FinishArticle.
// Every field of *article is replaced (an attached signature stays open).
// False when the message's text or the signature file cannot be read: the
// run ends with *failure (exit code 4, "(Err = n) Error reading signature
// file" for the signature).
bool ConvertMessage(const ExporterConfig& config, const ExportMessage& msg,
                    const ClockReading& clock, ConversionState* state,
                    Article* article, gw::Failure* failure);

// Reads the text of an open message file of `length` bytes: everything
// after the 190-byte header.
bool ReadMessageText(host::File* f, int64_t length, std::string* text,
                     int* err);

}  // namespace ferrit

#endif  // EXPORTER_ARTICLE_CONVERT_H_
