#include "common/host_console.h"

#include <unistd.h>

#include <string>

#include "common/host_files.h"

namespace host {

namespace {

std::string& ConsoleBuffer() {
  static auto* buffer = new std::string();
  return *buffer;
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  std::string& b = ConsoleBuffer();
  b.append(text);
  if (b.size() >= 65536) ConsoleFlush();
}

void ConsoleLine(std::string_view text) {
  std::string& b = ConsoleBuffer();
  b.append(text);
  b.append("\r\n");
  ConsoleFlush();
}

void ConsoleFlush() {
  std::string& b = ConsoleBuffer();
  int err;
  if (!b.empty()) internal::WriteAll(1, b.data(), b.size(), &err);
  b.clear();
}

void Exit(int code) {
  ConsoleFlush();
  CloseAll();
  _exit(code & 0xFF);
}

}  // namespace host
