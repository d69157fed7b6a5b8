#include "common/command_line.h"

#include <initializer_list>

#include "common/text.h"

namespace gw {
namespace {

// 1-based position of the first occurrence of the two-byte `form` in
// `haystack` that stands at the start of the line or after a space; 0 when
// there is none.  Occurrences elsewhere belong to another switch's value and
// are stepped over.
int FindCounting(std::string_view haystack, std::string_view form) {
  int start = 1;
  for (;;) {
    int p = FindText(haystack, form, start);
    if (p == 0) return 0;
    if (p == 1 || haystack[p - 2] == ' ') return p;
    start = p + 2;
  }
}

// The value of the switch whose two-byte form begins at position p: up to
// the next space or tab, case kept.
std::string ValueAt(std::string_view line, int p) {
  size_t begin = static_cast<size_t>(p) + 1;  // 0-based index after letter
  size_t end = begin;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  return std::string(line.substr(begin, end - begin));
}

// A file name of the command line as the DOS programs took it: upper-cased,
// except that a Linux path keeps its case.
std::string FileNameAsTaken(std::string_view name) {
  if (name.starts_with('/') && name.find('/', 1) != std::string_view::npos) {
    return std::string(name);
  }
  return UpperCase(name);
}

}  // namespace

bool IsSwitchWord(std::string_view word) {
  word = word.substr(0, word.find_first_of(" \t"));
  if (word.empty()) return false;
  if (word[0] == '-') return true;
  return word[0] == '/' && word.find('/', 1) == std::string_view::npos;
}

CommandWords SplitCommandLine(std::string_view command_tail) {
  const std::string line = Trim(command_tail);
  CommandWords words;
  const int count = WordCount(line);
  for (int n = 1; n <= count; ++n) {
    std::string word = Word(line, n);
    if (IsSwitchWord(word)) {
      words.switches.push_back(UpperCase(word));
    } else if (words.file_name.empty()) {
      words.file_name = FileNameAsTaken(word);
    }
  }
  return words;
}

const std::string* SwitchWord(const CommandWords& words, char letter) {
  for (const std::string& word : words.switches) {
    if (word.size() > 1 && word[1] == letter) return &word;
  }
  return nullptr;
}

std::string CommandLineName(std::string_view command_tail) {
  return FileNameAsTaken(TrimRight(TrimLeft(command_tail)));
}

std::string FindSwitch(std::string_view line, char letter,
                       std::string_view default_value,
                       std::string_view suffix) {
  std::string upper = UpperCase(line);
  char u = AsciiUpper(letter);
  for (char lead : {'-', '/'}) {
    const char form[2] = {lead, u};
    int p = FindCounting(upper, std::string_view(form, 2));
    if (p == 0) continue;
    std::string value = ValueAt(line, p);
    if (!suffix.empty() && (value.size() < suffix.size() ||
                            value.compare(value.size() - suffix.size(),
                                          suffix.size(), suffix) != 0)) {
      value += suffix;
    }
    return value;
  }
  return std::string(default_value);
}

std::string FindSwitchCaseKept(std::string_view line, char letter,
                               std::string_view default_value) {
  const char u = AsciiUpper(letter);
  const char l = AsciiLower(letter);
  const char forms[4][2] = {{'-', u}, {'-', l}, {'/', u}, {'/', l}};
  for (const auto& form : forms) {
    int p = FindCounting(line, std::string_view(form, 2));
    if (p != 0) return ValueAt(line, p);
  }
  return std::string(default_value);
}

std::string CompressorCommand(std::string_view value) {
  std::string command(value);
  ReplaceChar(&command, "_", " ");
  return command;
}

}  // namespace gw
