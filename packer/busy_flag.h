// The busy flag of a node: the binkley-style mark by which the FidoNet
// mailers of this host (binkd and its kin) and Satchet keep out of each
// other's way while one of them works on a node's archive and flow files.
//
// The flag is an empty file in the outbound directory named after the node
// as the flow files are, NNNNnnnn (net and node in hexadecimal), with the
// extension ".bsy": 00fa0005.bsy for 250/5.  It is created in lower case,
// the name the mailers create and test, and an existing one is found in any
// letter case.  Whoever creates it exclusively owns the node until it
// deletes the flag; whoever finds it leaves the node alone.
//
// A flag left behind by a program that crashed would block the node for
// good, so one older than kStaleFlagHours is taken as stale: it is deleted
// and created afresh.  No mailer session or packer run lasts that long.
#ifndef PACKER_BUSY_FLAG_H_
#define PACKER_BUSY_FLAG_H_

#include <string>
#include <string_view>

namespace satchet {

inline constexpr int kStaleFlagHours = 12;

// outbound directory + the node's eight hexadecimal digits (from the batch
// name, lower-cased) + ".bsy".
std::string BusyFlagName(std::string_view outbound_dir,
                         std::string_view batch_name);

enum class BusyResult {
  kTaken,      // the flag is ours
  kTakenOver,  // a stale flag was replaced by ours
  kBusy,       // someone else holds the node (or something is in the way)
  kFailed,     // the flag could not be created; *err set
};

// Creates the flag exclusively, taking over a stale one.  A flag that is
// ours is also deleted when the run ends before ReleaseBusyFlag.
BusyResult TakeBusyFlag(const std::string& flag, int* err);
// Deletes our flag.
void ReleaseBusyFlag(const std::string& flag);

}  // namespace satchet

#endif  // PACKER_BUSY_FLAG_H_
