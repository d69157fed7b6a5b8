// MimeReader: the structure of a MIME body (RFC 2045, 2046), read as it
// streams.
//
// A body is one part, or a multipart whose parts are set apart by
// boundary lines:
//
//   preamble (ignored)
//   "--" boundary                    each part begins
//   part header lines, empty line
//   part body                        the line end before the next
//                                    boundary line belongs to that line
//   "--" boundary "--"               the multipart ends
//   epilogue (ignored)
//
// A boundary line may carry trailing blanks (and a CR), and the boundary of
// an enclosing multipart ends every part inside it.  A part may itself be a
// multipart (up to kMaxMimeDepth levels).  The reader tells the caller, in
// order, where each multipart begins and ends and where each leaf part
// begins, hands on its body with the transfer encoding (base64,
// quoted-printable) undone, and where it ends.  The caller says for each leaf
// whether its bytes are wanted (kDecode), only counted (kCount: a base64
// attachment costs one table look per byte) or not wanted at all.
//
// Memory stays bounded whatever arrives: only the start of a line that may
// be a boundary, a part's header lines (kMaxPartHeaderBytes) and a
// multipart's preamble (kMaxPreambleBytes) are held.  Malformed input
// never fails: a multipart without boundary parameter is a leaf of its own
// type; one whose first boundary never comes gives its body (the preamble)
// as a leaf; a part cut short ends where the input ends.
//
// Types follow the defaults of RFC 2045: a part without a (valid)
// Content-Type is text/plain, inside multipart/digest message/rfc822.
#ifndef COMMON_MIME_READER_H_
#define COMMON_MIME_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/transfer_encoding.h"

namespace gw {

inline constexpr int kMaxMimeDepth = 16;
inline constexpr size_t kMaxPartHeaderBytes = 64 * 1024;
inline constexpr size_t kMaxPreambleBytes = 64 * 1024;

enum class TransferEncoding { kIdentity, kBase64, kQuotedPrintable };

struct MimePart {
  std::string type;         // "text/plain", lower case
  std::string charset;      // the charset parameter, lower case; "" when none
  std::string filename;     // UTF-8: the disposition's filename, else the name
  bool attachment = false;  // Content-Disposition: attachment
  std::string boundary;     // a multipart's, as given
  TransferEncoding encoding = TransferEncoding::kIdentity;
  int depth = 0;       // 0: the body itself
  std::string parent;  // the enclosing multipart's type; "" for the body
};

enum class PartUse { kDecode, kCount, kSkip };

struct MimeEvents {
  std::function<void(const MimePart&)> begin_multipart;
  std::function<void(const MimePart&)> end_multipart;
  std::function<PartUse(const MimePart&)> begin_leaf;
  std::function<void(std::string_view bytes)> data;  // kDecode leaves only
  // `size`: the decoded bytes of a kDecode or kCount leaf, else 0.
  std::function<void(const MimePart&, int64_t size)> end_leaf;
};

// The body part that the header values of a message give.
MimePart BodyPart(std::string_view content_type,
                  std::string_view transfer_encoding,
                  std::string_view disposition);

struct MimeReader {
  MimeEvents events;

  // The multiparts open around the current line, outermost first.
  struct Level {
    MimePart part;
    bool begun = false;    // its first boundary has been seen
    std::string preamble;  // held until then
  };
  std::vector<Level> levels;
  enum class State { kHeaders, kLeaf, kPreamble, kEpilogue, kDone };
  State state = State::kDone;
  MimePart leaf;
  PartUse use = PartUse::kSkip;
  int64_t size = 0;
  Base64Decoder base64;
  QuotedPrintableDecoder quoted;
  bool pending_break = false;  // a leaf's line break, written when the next
                               // line turns out not to be a boundary
  std::string head;            // the current line, held while it may be a
                               // boundary or is a header line
  bool streaming = false;      // the current line is known to be content
  bool head_cut = false;       // a held header line was too long
  std::string headers;         // the current part's header lines
  std::string scratch;
};

// Begins a body described by `body`.
void StartMime(MimeReader* r, const MimePart& body);

// The next bytes of the body: lines ended by LF, cut anywhere.
void FeedMime(MimeReader* r, std::string_view bytes);

// The body has ended: whatever is open ends.
void FinishMime(MimeReader* r);

}  // namespace gw

#endif  // COMMON_MIME_READER_H_
