/*
 * Records where a block starts and replays its lines to a callback, up to the end line, so the
 * same block can be read twice.
 */
#include "common/config_block.h"

namespace gw {

ConfigBlock BeginBlock(ConfigReader* reader) {
  return ConfigBlock{reader, ConfigTell(*reader)};
}

bool ReadBlockPass(ConfigBlock* block,
                   const std::function<void(std::string_view line)>& on_line,
                   int* err) {
  *err = 0;
  // The first pass, still at the start, needs no seek.
  if (ConfigTell(*block->reader) != block->start &&
      !ConfigSeek(block->reader, block->start, err)) {
    return false;
  }
  std::string line;
  while (NextConfigLine(block->reader, &line, err)) {
    if (IsBlockEnd(line)) return true;
    on_line(line);
  }
  return *err == 0;
}

}  // namespace gw
