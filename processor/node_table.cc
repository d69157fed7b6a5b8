/*
 * Turns node-block lines into downlinks and works out where each downlink's batch is written.
 * ReadNodeLine numbers each accepted line by the table's current size and records its > and @
 * marks as that number's bit in the two masks. It takes the output path from ExplicitOutputPath
 * for a + destination, or from AddressOutputPath for an address.
 */
#include "processor/node_table.h"

#include "common/fido_address.h"
#include "common/host.h"
#include "common/text.h"

namespace pallamar {

std::string AddressOutputPath(std::string_view destination,
                              const ProcessorSettings& s,
                              std::vector<std::string>* directories) {
  const gw::FidoAddress own = s.own_address;
  gw::FidoAddress a = gw::ParseFidoAddress(destination);
  // With no zone the own zone is taken, and the own net too when the net is also missing: 17 from
  // 1:234/5 becomes 1:234/17. A given zone keeps a net of 0.
  if (a.zone == 0) {
    a.zone = own.zone;
    if (a.net == 0) a.net = own.net;
  }
  const std::string sep(1, host::SeparatorFor(s.outbound));
  const std::string base = gw::HexDigits(static_cast<uint16_t>(a.net), 4) +
                           gw::HexDigits(static_cast<uint16_t>(a.node), 4);
  const std::string zone_ext =
      "." + gw::HexDigits(static_cast<uint16_t>(a.zone), 3);

  std::string dir;
  bool own_zone = a.zone == own.zone || s.no_zones;
  // A foreign domain goes beside OUTBOUND, with at most 8 characters of its name; own_zone is then
  // set so the zone extension is not added a second time.
  if (!a.domain.empty() && a.domain != own.domain) {
    dir = host::DirectoryPart(s.outbound) + a.domain.substr(0, 8) + zone_ext;
    own_zone = true;
  } else {
    dir = s.outbound;
  }
  if (!own_zone) dir += zone_ext;
  std::vector<std::string> dirs;
  // OUTBOUND itself is never listed: only the directories the path adds to it, outermost first.
  if (dir != s.outbound) dirs.push_back(dir);
  // Without an outbound directory the batches go to the current directory.
  std::string path = dir.empty() ? base : dir + sep + base;
  // A point goes in a directory named after its boss node: 1:234/5.3 gives
  // OUT\00EA0005.PNT\00000003.
  if (a.point != 0) {
    path += ".PNT";
    dirs.push_back(path);
    path += sep + gw::HexDigits(static_cast<uint16_t>(a.point), 8);
  }
  // The caller's list is replaced, not appended to.
  if (directories != nullptr) *directories = std::move(dirs);
  return path + s.extension;
}

std::string ExplicitOutputPath(std::string_view name, int32_t centiseconds) {
  std::string path(name);
  const size_t first = path.find('?');
  if (first == std::string::npos) return path;
  size_t n = 0;
  while (first + n < path.size() && path[first + n] == '?') ++n;
  // 8639999 * 115 = 993599885; a run of 2 divides it 7 times, leaving 99. A run of 9 or more is
  // not divided, only padded.
  int64_t value = static_cast<int64_t>(centiseconds) * 115;
  for (size_t i = n; i < 9; ++i) value /= 10;
  std::string digits = gw::DecimalText(value);
  if (digits.size() < n) digits.insert(0, n - digits.size(), '0');
  path.replace(first, n, digits);
  return path;
}

NodeLineResult ReadNodeLine(std::string_view line, const ProcessorSettings& s,
                            int32_t centiseconds, NodeTable* table,
                            std::string* trimmed) {
  *trimmed = gw::LowerCase(gw::TrimBlanks(line));
  const std::string& t = *trimmed;
  if (t == "end") return NodeLineResult::kEnd;
  const size_t blank = t.find_first_of(" \t");
  if (blank == std::string::npos) return NodeLineResult::kBad;
  const std::string dest =
      gw::TrimBlanksLeft(std::string_view(t).substr(blank));
  const bool explicit_path = !dest.empty() && dest[0] == '+';
  if (!explicit_path && !gw::IsFidoAddress(dest)) {
    return NodeLineResult::kBadAddress;
  }
  // Checked before the marks are read, so a refused line sets no mask bit.
  if (static_cast<int>(table->nodes.size()) >= kMaxDownlinks) {
    return NodeLineResult::kTooMany;
  }
  const int number = static_cast<int>(table->nodes.size()) + 1;
  size_t start = 0;
  // Each leading > or @ sets the new downlink's bit; a repeat sets the same bit again.
  while (start < blank && (t[start] == '>' || t[start] == '@')) {
    if (t[start] == '>') {
      table->every_group = gw::BitSet(table->every_group, number);
    } else {
      table->default_nodes = gw::BitSet(table->default_nodes, number);
    }
    ++start;
  }
  DownlinkNode node;
  node.name = t.substr(start, blank - start);
  if (explicit_path) {
    // substr(1) drops the +; an explicit path leaves directories empty.
    node.output_path =
        ExplicitOutputPath(std::string_view(dest).substr(1), centiseconds);
  } else {
    node.output_path = AddressOutputPath(dest, s, &node.directories);
  }
  table->nodes.push_back(std::move(node));
  return NodeLineResult::kAdded;
}

}  // namespace pallamar
