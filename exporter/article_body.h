// The body of an exported article, made from a stored message's text.
//
// A stored message's text has lines ended by CR (or by the soft return
// 0x8D), FidoNet control lines that start with ^A (code 1) anywhere in it,
// and at the end of an echomail message a tear line, an origin line and
// SEEN-BY and ^APATH lines:
//
//   ^AMSGID: 2:243/100.5 1a2b3c4d CR
//   Hello all ... CR
//   --- SomeEditor 1.0 CR
//    * Origin: A board somewhere (2:243/100.5) CR
//   SEEN-BY: 243/100 101 CR
//   ^APATH: 243/100 CR
//
// An article body has lines ended by LF, no control lines, no trailing
// spaces, lines of at most 79 characters where longer ones could be wrapped
// at spaces, and exactly one LF at its end.  The origin line tells where a
// message from another FidoNet system came from: its address in
// parentheses at the end, zone:net/node.point.  In an area that gates
// FidoNet zones to a domain, such an address becomes the host of the
// article's From address, p<point>.f<node>.n<net>.z<zone>.<domain>.
#ifndef EXPORTER_ARTICLE_BODY_H_
#define EXPORTER_ARTICLE_BODY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferrit {

// Lines of this many characters or more are wrapped.
inline constexpr size_t kWrapWidth = 80;

// The message text with CR and 0x8D turned to LF, control lines removed
// (from ^A through the next LF, or to the end when there is none), and
// then, with `strip`, only TAB, LF and 32-126 kept (DEL becoming a space),
// or without it the text cut at its first NUL.  Leading LFs are removed and
// then every space that stands before a LF.
std::string CleanMessageText(std::string_view text, bool strip);

// With a board character set (CHARSET): the same for text in `charset` (a
// converter name), decoded into UTF-8.  0x8D is a soft return only where
// the set has no character there (SoftReturnEndsLine); with `strip`
// control characters are dropped but every other character is kept.
std::string CleanMessageTextUtf8(std::string_view text, bool strip,
                                 std::string_view charset);

// Whether byte 0x8D is a soft return in text of `charset`: not where it is
// a letter (CP437, CP866, a UTF-8 continuation byte ...).
bool SoftReturnEndsLine(std::string_view charset);

// 1-based position of the LF that starts the tear line: the later of the
// last LF + "--- " and the last LF + "---" + LF.  0 when there is none.
size_t TearPosition(std::string_view body);

// Cuts the body after the LF at `tear` (a TearPosition above 0).
void CutAtTear(std::string* body, size_t tear);

// The host that a gated message's origin address gives in an area that
// gates `zones` (the first is taken for an address without zone) under
// `domain`; false when the message has no tear line, no origin line ended by
// a LF, no address in parentheses, net 0 or a zone not in the list.
// *tear receives the tear position.
bool GatedHost(std::string_view body, const std::vector<int16_t>& zones,
               std::string_view domain, std::string* host, size_t* tear);

// One line broken at spaces into lines of at most 79 characters (see the
// .cc); a line shorter than 80 characters comes back unchanged.
std::string WrapLine(std::string_view line);

// Every line of 80 characters or more replaced by its WrapLine.
std::string WrapLongLines(std::string_view body);
// The same for UTF-8 text: characters counted, never cut.
std::string WrapLongLinesUtf8(std::string_view body);

// Exactly one LF at the end; an empty body becomes a single LF.
void FinishLineEnds(std::string* body);

}  // namespace ferrit

#endif  // EXPORTER_ARTICLE_BODY_H_
