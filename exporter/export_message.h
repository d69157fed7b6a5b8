// ExportMessage and Article: one message on its way out.
//
// The area walk selects a message and fills an ExportMessage: the message
// file, open for reading and writing, its number and length, its 190-byte
// header, the author name (the from-field made address-safe and trimmed)
// and what the area gives it (newsgroup, directory, the zones and domain of
// its GateInfo).  Message files are never longer than MAXLENGTH (16384
// bytes at most), so their text is held whole.
//
// The conversion turns it into an Article: the header block and body (lines
// ended by LF), the attached signature and the pieces the rewrite of the
// source message uses again (subject, newsgroups, the Path, Message-ID, From
// and Date lines, the references and the expanded reply banner).  The
// output writes the header block, the body and the signature lines; the
// rewrite puts the header lines into the message's own text (lines ended by
// CR) and appends the signature there too.
//
// Signature lines are read from the signature file each time they are
// written: the file stays open, positioned at the signature start, and
// every reader positions it back there when done.  Each line is written
// with its trailing spaces and tabs removed; byte_count is what the lines
// take in the batch (each line plus its LF), 0 when there is no signature.
#ifndef EXPORTER_EXPORT_MESSAGE_H_
#define EXPORTER_EXPORT_MESSAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/host.h"
#include "common/stored_message.h"
#include "exporter/message_id_state.h"

namespace ferrit {

inline constexpr int kMaxGateZones = 16;

struct ExportMessage {
  host::File* file = nullptr;  // the message, open for reading and writing
  std::string path;            // directory + number + ".msg"
  int number = 0;
  int64_t length = 0;  // file length, header included
  gw::StoredMessageHeader header;
  std::string author;          // address-safe from-field, trimmed
  std::string newsgroup;       // the area's newsgroup
  std::string directory;       // the area's directory, ends with a separator
  std::vector<int16_t> zones;  // zones gated by the area, at most 16
  std::string domain;          // first word of GateInfo when zones exist
  // The text after the header, when the selection has read it already.
  bool have_text = false;
  std::string text;
};

struct Signature {
  host::File file;         // open while byte_count is not 0
  int64_t start = 0;       // offset of the first signature line
  int line_count = 0;      // lines written (trailing empty lines left out)
  int64_t byte_count = 0;  // bytes in the batch; 0: no signature
};

struct Article {
  // Header lines as the output writes them, each ended by LF, the block
  // ended by an empty line.
  std::string header_block;
  // The article text, lines ended by LF, ending with exactly one LF.
  std::string body;
  Signature signature;

  std::string subject;          // normalised, or "Re: " + the parent's subject
  std::string newsgroups;       // the area's newsgroup or the parent's groups
  bool gated = false;           // the origin address was accepted for the area
  bool sender_on = false;       // the sender line goes into the header
  std::string from_line;        // "From: ..." (or the signature's replacement)
  std::string path_line;        // "Path: ..."
  std::string message_id_line;  // "Message-ID: <...>"
  std::string date_line;        // "Date: ..."
  int line_count = 0;           // body lines plus signature lines
  // "References: ..." (one line, no line end), empty without a parent.
  std::string references;
  // The expanded reply banner as put into the article; empty when none.
  std::string kept_banner;

  // With a board character set (CHARSET) the article is UTF-8 text and its
  // header carries encoded words, while subject, from_line and kept_banner
  // above are in the message's own set, for the rewrite.  These are the
  // article's Subject value and From line; without CHARSET the same as
  // subject and from_line.
  std::string article_subject;
  std::string article_from_line;
  // The message's set (its CHRS or CODEPAGE line when the converter knows
  // that set, else CHARSET); "" without CHARSET.
  std::string charset;
  // 0x8D is a soft return in the message's text (always without CHARSET).
  bool soft_return = true;
};

// What the conversion keeps from one message to the next: the date and
// tick of the last Message-ID made, in this run or (read from the state
// file) an earlier one, so that no two messages get the same identifier.
struct ConversionState {
  IdState last_id;
};

}  // namespace ferrit

#endif  // EXPORTER_EXPORT_MESSAGE_H_
