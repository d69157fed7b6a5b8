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
// Flushes the console, closes every open file and ends the process.
[[noreturn]] void Exit(int code);

}  // namespace host

#endif  // COMMON_HOST_CONSOLE_H_
