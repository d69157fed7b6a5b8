// MimeText: the text a board shows of a MIME mail or article, in the
// board's character set, made as the body streams (common/mime_reader.h).
//
//   text/plain            decoded from its charset (undeclared 8-bit text
//                         as UTF-8 where valid, else Latin-1) and converted
//   text/html             turned into readable text (common/html_text.h)
//   multipart/alternative its text/plain part; without one, the first
//                         HTML or multipart alternative (held, up to
//                         kMaxHeldAlternative bytes, until the end shows
//                         that no text/plain part follows)
//   other multiparts      their parts in order
//   anything else, and    one line naming it:
//   any attachment        "[Attachment not gated: report.pdf,
//                          application/pdf, 52341 bytes]"
//
// Attachments are only counted, never held.  The text has LF line ends
// (a CR LF or a lone CR of the decoded text is a line end); every part
// begins on a new line and the text ends with a line end.
#ifndef COMMON_MIME_TEXT_H_
#define COMMON_MIME_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/charset.h"
#include "common/html_text.h"
#include "common/mime_reader.h"

namespace gw {

inline constexpr size_t kMaxHeldAlternative = 1024 * 1024;

struct MimeText {
  MimeReader reader;
  TextDecoder decoder;
  TextEncoder encoder;
  HtmlText html;
  std::function<void(std::string_view)> out;  // board text
  bool at_line_start = true;
  bool cr = false;  // the decoded text's last byte was a CR
  bool is_html = false;
  // Where text goes: kToOut, kDropped, or the index of the level whose
  // held candidate it joins.
  static constexpr int kToOut = -1;
  static constexpr int kDropped = -2;
  // An open multipart: where its content goes; for an alternative, whether
  // it has chosen its part, and the candidate it holds.
  struct Level {
    int sink = kToOut;
    bool alternative = false;
    bool chosen = false;   // its text/plain part came, or its candidate
                           // outgrew the room and went out
    bool holding = false;  // it holds a candidate
    bool passing = false;  // the candidate goes out as it comes
    std::string held;
  };
  std::vector<Level> levels;
  int leaf_sink = kToOut;
  bool leaf_text = false;  // the leaf is text (not an attachment)
  std::string utf8;        // scratch
  std::string text;        // scratch
};

// Begins the text of a body described by `body`, in the board set
// `charset` (a converter name), handed to `out`.
void StartMimeText(MimeText* m, const MimePart& body, std::string_view charset,
                   std::function<void(std::string_view)> out);
// The next bytes of the body (lines ended by LF, cut anywhere).
void FeedMimeText(MimeText* m, std::string_view bytes);
// The body has ended.
void FinishMimeText(MimeText* m);

// The line standing for an attachment: "[Attachment not gated: " name ", "
// type ", " size " bytes]" (no name when it has none), UTF-8.
std::string AttachmentLine(const MimePart& part, int64_t size);

}  // namespace gw

#endif  // COMMON_MIME_TEXT_H_
