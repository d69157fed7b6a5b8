// Text that comes from outside the board.
//
// A line beginning with control-A is a kludge (control information such as
// INTL, FMPT or TOPT, which routes netmail) in a FidoNet message.  Header and
// body lines copied from Usenet articles and Internet mail must never become
// one, so every control-A in them is written as "@".  A NUL ends a message's
// text for every reader, so one from outside would hide the rest of the
// message: it is written as a space.  The kludge lines the tosser builds
// itself are not passed through here.
#ifndef TOSSER_OUTSIDE_TEXT_H_
#define TOSSER_OUTSIDE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quellin {

inline constexpr char kKludgeMark = '\x01';
inline constexpr char kKludgeMarkStandIn = '@';
inline constexpr char kTextEndStandIn = ' ';

// Replaces every control-A and NUL of the bytes in place.
void DefuseKludgeMarks(char* data, size_t size);
void DefuseKludgeMarks(std::string* text);
// Whether the text holds a byte DefuseKludgeMarks would replace.
bool NeedsDefusing(std::string_view text);

}  // namespace quellin

#endif  // TOSSER_OUTSIDE_TEXT_H_
