// The console: standard output, and the end of the process.
//
// Text is gathered and written out in large pieces, but every line is ended
// by CR LF and written out as soon as it is complete, so a run that ends
// abnormally still shows everything it reported.
#ifndef COMMON_HOST_CONSOLE_H_
#define COMMON_HOST_CONSOLE_H_

#include <string_view>

namespace host {

// Writes text to the console without ending the line.
void ConsoleWrite(std::string_view text);
// Writes text and CR LF.
void ConsoleLine(std::string_view text = "");
void ConsoleFlush();
// Files the run makes and must not leave behind when it ends early (a busy
// flag, an output file still empty): Exit, after closing every file, deletes
// each path still registered, with `only_if_empty` only when it is then 0
// bytes long.
void DeleteAtExit(std::string_view path, bool only_if_empty = false);
// Forgets a path registered with DeleteAtExit.
void KeepAtExit(std::string_view path);
// Flushes the console, closes every open file, deletes the files registered
// with DeleteAtExit and ends the process.
[[noreturn]] void Exit(int code);

}  // namespace host

#endif  // COMMON_HOST_CONSOLE_H_
