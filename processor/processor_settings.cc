#include "processor/processor_settings.h"

#include "common/command_line.h"
#include "common/text.h"

namespace pallamar {

void ApplyCommandLine(std::string_view command_tail, ProcessorSettings* s) {
  const std::string line = gw::Trim(gw::UpperCase(command_tail));
  for (int n = gw::WordCount(line); n >= 1; --n) {
    const std::string word = gw::Word(line, n);
    if (gw::IsSwitchWord(word)) {
      if (word.size() > 1 && word[1] == 'I') s->ignore_first = true;
    } else {
      s->config_name = word;
    }
  }
}

}  // namespace pallamar
