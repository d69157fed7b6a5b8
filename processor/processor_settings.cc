#include "processor/processor_settings.h"

#include "common/command_line.h"

namespace pallamar {

void ApplyCommandLine(std::string_view command_tail, ProcessorSettings* s) {
  const gw::CommandWords words = gw::SplitCommandLine(command_tail);
  if (!words.file_name.empty()) s->config_name = words.file_name;
  if (gw::SwitchWord(words, 'I') != nullptr) s->ignore_first = true;
}

}  // namespace pallamar
