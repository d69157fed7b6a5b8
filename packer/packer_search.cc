#include "packer/packer_search.h"

#include "common/host.h"
#include "common/text.h"
#include "packer/packer_names.h"

namespace satchet {

int ListPackerFiles(std::string_view pattern, bool filtered,
                    std::vector<std::string>* names) {
  names->clear();
  host::DirSearch search;
  int code = host::FindFirst(pattern, &search);
  while (code == host::kFound) {
    const std::string& name = search.current.name;
    // A name holding a path separator would lead out of the directory when
    // joined to it: it is no file of ours.
    const bool addressable = name.find_first_of("\\/") == std::string::npos;
    if (addressable && (!filtered || ArchiveSequence(name) >= 0)) {
      names->push_back(name);
    }
    code = host::FindNext(&search);
  }
  return names->empty() ? code : code - 1;
}

std::string UnexpectedCodeMessage(int code) {
  return "Unexpected error code " + gw::HexText(static_cast<uint32_t>(code)) +
         "H";
}

}  // namespace satchet
