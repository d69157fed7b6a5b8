// NodeTable: the downlinks of the newsgroup processor and where each one's
// outbound batch is written.
//
// Up to 32 downlinks, numbered 1..32 in the order of their node lines; the
// number is the downlink's bit in a NodeMask (bit n is 2^(n-1), see
// gw::BitSet).  A node line, trimmed of spaces and tabs and lower-cased, is
//
//   [>|@]...name <blanks> destination
//
// ">" puts the downlink into the every-group mask, "@" into the default
// mask; the marks may be combined and repeated.  The destination is either
// "+" and an explicit file name (its first run of "?" is filled from the
// time of day), or a FidoNet address (gw::IsFidoAddress; a line whose
// destination is neither is refused) from which the output path is derived:
//
//   OUTBOUND\NNNNnnnn.ext                 own zone (or NOZONES)
//   OUTBOUND.ZZZ\NNNNnnnn.ext             another zone
//   <OUTBOUND's parent>domain.ZZZ\NNNNnnnn.ext   another domain
//   ...\NNNNnnnn.PNT\PPPPPPPP.ext         a point under its boss node
//
// with net, node and point in upper-case hexadecimal (4, 4 and 8 digits),
// the zone in 3 digits and ext the PKTEXT extension.  The separator is "/"
// when OUTBOUND is a Linux path, "\" otherwise.
#ifndef PROCESSOR_NODE_TABLE_H_
#define PROCESSOR_NODE_TABLE_H_

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "processor/processor_settings.h"

namespace pallamar {

inline constexpr int kMaxDownlinks = 32;

// A set of downlinks: downlink n (1..32) is bit n, worth 2^(n-1) (the
// numbering of gw::BitSet).  Code that walks a mask names its downlinks by
// these numbers and indexes per-downlink arrays with n - 1.
using NodeMask = uint32_t;

// The mask holding downlink n alone.
inline NodeMask NodeBit(int n) { return NodeMask{1} << (n - 1); }
// The lowest-numbered downlink of a mask that is not empty.
inline int LowestNode(NodeMask mask) { return std::countr_zero(mask) + 1; }

struct DownlinkNode {
  std::string name;         // path name, lower case
  std::string output_path;  // file the outbound batch is appended to
  // The zone, domain and point directories that output_path lies in,
  // outermost first: created when missing, as mailers do, provided that
  // OUTBOUND itself exists.  Empty for an explicit file name.
  std::vector<std::string> directories;
};

struct NodeTable {
  std::vector<DownlinkNode> nodes;  // nodes[n - 1] is downlink n
  NodeMask every_group = 0;         // downlinks marked ">"
  NodeMask default_nodes = 0;       // downlinks marked "@"
};

// The output path for an address destination (already lower-cased), from
// the own address, OUTBOUND, the extension and NOZONES.  When `directories`
// is given it receives the zone, domain and point directories of the path
// (DownlinkNode::directories).
std::string AddressOutputPath(std::string_view destination,
                              const ProcessorSettings& s,
                              std::vector<std::string>* directories = nullptr);

// An explicit file name (the text after "+") with its first run of "?"
// replaced by a number taken from the time of day: centiseconds * 115 (a
// 9-digit value at most) divided by 10^(9 - n) for a run of n <= 9, shown in
// n digits with leading zeros; a longer run gets the whole product,
// zero-padded to the run's width.
std::string ExplicitOutputPath(std::string_view name, int32_t centiseconds);

enum class NodeLineResult {
  kEnd,         // the block's end line
  kAdded,       // a downlink was added
  kBad,         // no blank in the line: nothing added
  kBadAddress,  // the destination is not a FidoNet address: nothing added
  kTooMany,     // 32 downlinks already: nothing added
};

// Reads one line of the node block.  *trimmed receives the line trimmed of
// spaces and tabs and lower-cased (the form bad lines are reported in).
NodeLineResult ReadNodeLine(std::string_view line, const ProcessorSettings& s,
                            int32_t centiseconds, NodeTable* table,
                            std::string* trimmed);

}  // namespace pallamar

#endif  // PROCESSOR_NODE_TABLE_H_
