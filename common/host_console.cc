/*
 * Gathers console text in one process-wide string and keeps a list of paths to remove when the run
 * ends. Exit is where both are drained: it flushes the output, closes files, and then deletes the
 * registered paths. The buffer and the list are function-local statics that are reached only
 * through their accessors.
 */
#include "common/host_console.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/host_fs.h"

namespace host {

namespace {

std::string& ConsoleBuffer() {
  static auto* buffer = new std::string();
  return *buffer;
}

struct ExitDeletion {
  std::string path;
  bool only_if_empty;
};

std::vector<ExitDeletion>& ExitDeletions() {
  static std::vector<ExitDeletion> list;
  return list;
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  std::string& b = ConsoleBuffer();
  b.append(text);
  // Text without a line end stays buffered until 64 KiB have gathered, so it can be lost if the
  // process ends abnormally.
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

void DeleteAtExit(std::string_view path, bool only_if_empty) {
  // Dropping any earlier entry first keeps one entry per path, so registering a path again
  // replaces its only_if_empty.
  KeepAtExit(path);
  ExitDeletions().push_back({std::string(path), only_if_empty});
}

void KeepAtExit(std::string_view path) {
  std::erase_if(ExitDeletions(),
                [&](const ExitDeletion& d) { return d.path == path; });
}

void Exit(int code) {
  ConsoleFlush();
  // Files are closed before deletion so that buffered writes reach disk before FileSize decides
  // whether an only_if_empty file is empty.
  CloseAll();
  for (const ExitDeletion& d : ExitDeletions()) {
    int err;
    if (!d.only_if_empty || FileSize(d.path) == 0) DeleteFile(d.path, &err);
  }
  // _exit skips static destructors and stdio flushing, and only the low byte of the code reaches
  // the parent.
  _exit(code & 0xFF);
}

}  // namespace host
