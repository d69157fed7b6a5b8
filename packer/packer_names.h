// The file names Satchet works with.
//
// Batch file (written by the newsgroup processor): exactly 12 bytes,
// NNNNnnnn.EXT, where NNNN and nnnn are the receiving node's net and node
// as four hexadecimal digits each, e.g. 00FA0005.UUT for 250/5.
//
// Renamed batch: eight upper-case hexadecimal digits + ".PKU".  The digits
// come from the time of day in hundredths of a second and the date, so two
// renames within one year never produce the same name:
//   v = (t * 151) \ 113 + (day - 1) * 11545611 + month term   (mod 2^32)
//   month term = (month - 1) * 357913941          January to June
//              = (month - 7) * 357913941 + 2^31   July to December
//
// Archive of a node: eight hexadecimal digits, four of (own net - net) and
// four of (own node - node), each taken as an unsigned 16-bit value, then
// "." and a sequence code: a weekday code of "MOTUWETHFRSASU" and a digit.
// The code counts 0..69: MO0 = 0, MO9 = 9, TU0 = 10, ..., SU9 = 69.  It is a
// counter, not today's weekday.
#ifndef PACKER_PACKER_NAMES_H_
#define PACKER_PACKER_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace satchet {

inline constexpr std::string_view kWeekdayCodes = "MOTUWETHFRSASU";
inline constexpr int kSequenceCount = 70;

// Net and node of a batch name: eight hexadecimal digits (net and node, four
// each), "." and a three-byte extension of ASCII letters and digits (".UUT"
// as pallamar writes it, or whatever the batch mask selects).  False
// (nothing set) for any other name: a sign, a blank or a wildcard among the
// digits would give a flow file or an archive of another name.
bool ParseBatchName(std::string_view name, int16_t* net, int16_t* node);

// The eight hexadecimal digits of the archive name for a receiving node.
std::string ArchiveDigits(int16_t own_net, int16_t own_node, int16_t net,
                          int16_t node);

// The three-byte code of sequence number s (0..69), e.g. 23 -> "WE3".
std::string SequenceCode(int s);

// The sequence number of an archive name, or -1 when the name is not one:
// it must be 12 bytes long, end in a digit, and have a weekday code (either
// case) in bytes 10-11.
int ArchiveSequence(std::string_view name);

// The .PKU name for hundredths of a second since midnight `centiseconds`
// on day `day` (1-31) of month `month` (1-12).
std::string PackedName(int32_t centiseconds, int day, int month);

}  // namespace satchet

#endif  // PACKER_PACKER_NAMES_H_
