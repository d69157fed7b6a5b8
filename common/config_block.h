// Configuration blocks read in two passes.
//
// A block ("BEGIN_NEWSGROUPS" ... "end") becomes a table that is allocated
// once at its final size.  So the block is read twice over the same lines:
// a counting pass that finds how many entries it holds (and reports bad
// lines), then, once the table is allocated, a storing pass that fills it.
// Both passes see the lines from the one after the block keyword up to the
// end line (a line that, trimmed of spaces and tabs and lower-cased, reads
// "end") or the end of the file; the end line itself is not handed out.
// After the storing pass the reader stands after the end line.
#ifndef COMMON_CONFIG_BLOCK_H_
#define COMMON_CONFIG_BLOCK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/config_reader.h"

namespace gw {

// A block whose first line (the one after the block keyword) starts at file
// offset `start` (ConfigTell right after the keyword line).
struct ConfigBlock {
  ConfigReader* reader = nullptr;
  int64_t start = 0;
};

// Marks the block that starts at the reader's current position.
ConfigBlock BeginBlock(ConfigReader* reader);

// One pass: hands every line of the block to `on_line`, then leaves the
// reader after the end line.  Returns false with *err set when a line cannot
// be read or the reader cannot return to the block's start.
bool ReadBlockPass(ConfigBlock* block,
                   const std::function<void(std::string_view line)>& on_line,
                   int* err);

}  // namespace gw

#endif  // COMMON_CONFIG_BLOCK_H_
