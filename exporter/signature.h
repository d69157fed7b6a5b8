// Signature files: the text attached to the articles of a user.
//
// The configuration's signature table maps a user, written as on a From
// address (words in lower case joined by ".", "john.q.public"), to a text
// file.  The file is looked for in the message area's directory and then as
// named.  It is a DOS text file, lines ended by CR LF (a LF alone also ends
// a line).  When its first line begins with "From:" (any case), the rest of
// that line is the address the user's articles are sent from, and the
// signature proper starts after it:
//
//   From: John Smith <js@example.org> CR LF     (optional)
//   -- CR LF
//   John Smith, somewhere CR LF
//   CR LF                                        (trailing empty lines are
//   CR LF                                         not attached)
//
// Every line is attached without its trailing spaces and tabs and ended by
// the output's own line end.  The file stays open while the article is
// written and the message rewritten, each reading the lines from the
// signature start and returning there.
#ifndef EXPORTER_SIGNATURE_H_
#define EXPORTER_SIGNATURE_H_

#include <string>
#include <string_view>

#include "exporter/export_message.h"

namespace ferrit {

// What opening a signature file found.
struct SignatureFound {
  bool opened = false;       // a non-empty file was found
  bool has_from = false;     // its first line was a "From:" line
  std::string from_address;  // the rest of that line, trimmed of blanks
};

// Opens directory + file_name, else file_name, and measures the signature
// into *sig (which must not be open).  A file that cannot be opened, or an
// empty one, gives no signature and no error.  Returns false with *err set
// when the file cannot be read.
bool OpenSignature(std::string_view directory, std::string_view file_name,
                   Signature* sig, SignatureFound* found, int* err);

// Appends the signature's lines, each without trailing spaces and tabs and
// followed by `line_end`, to *out, then returns the file to the signature
// start.  Nothing when byte_count is 0.  Returns false with *err set when a
// line cannot be read.
bool AppendSignatureLines(Signature* sig, std::string_view line_end,
                          std::string* out, int* err);

// The text of a signature read failure, for gw::ErrMessage.
inline constexpr std::string_view kSignatureReadError =
    "Error reading signature file";

}  // namespace ferrit

#endif  // EXPORTER_SIGNATURE_H_
