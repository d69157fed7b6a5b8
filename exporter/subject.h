// Subjects of exported articles and the reply prefixes on them.
//
// FidoNet editors put "Re:" in front of a reply's subject, often more than
// once and in any letter case ("RE: re:Disk").  An article carries at most
// one prefix, written "Re: ".  The subject field of a stored message is the
// raw 72-byte field: its value ends at the first NUL.
#ifndef EXPORTER_SUBJECT_H_
#define EXPORTER_SUBJECT_H_

#include <string>
#include <string_view>

namespace ferrit {

// The text cut at its first NUL and trimmed of spaces at both ends, with
// every leading "re:" (any case, each followed by optional spaces) removed.
std::string StripReplyPrefix(std::string_view subject);

// As StripReplyPrefix, but "Re: " is put back in front when at least one
// prefix was removed: "RE: re:Disk" gives "Re: Disk", "Disk" stays "Disk".
std::string NormalizeSubject(std::string_view subject);

}  // namespace ferrit

#endif  // EXPORTER_SUBJECT_H_
