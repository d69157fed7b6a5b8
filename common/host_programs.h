// Programs: running another program (a compressor, a script) and what a
// program is started with, its command tail and its environment.
//
// A program is run directly, never through a shell, so no byte of a path or
// an argument is ever read as shell syntax.  It inherits none of the suite's
// open files.  After it has run, every cached directory listing is
// forgotten, since it may have changed any directory.
#ifndef COMMON_HOST_PROGRAMS_H_
#define COMMON_HOST_PROGRAMS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Runs a program and waits for it.  `command` is the program path (mapped
// like any path), then after the first space the argument text, split at
// runs of spaces and tabs.  Each entry of `paths` is then appended as one
// argument of its own (mapped to its host path), whatever it holds.  Returns
// the exit code 0-255 (a program killed by a signal gives 128 + the signal),
// -1 for an empty command, and when the program cannot be started 0xFF00 +
// the DOS error code read as a signed 16-bit value: -254 (0xFF02) not found,
// -251 (0xFF05) access denied.
int RunProgram(std::string_view command,
               const std::vector<std::string>& paths = {});

// Runs `program` as a filter and waits for it: looked up on the PATH (a
// name without "/"), with the arguments `args`, never through a shell; its
// standard input is the file `input` from byte `offset` on, its standard
// output the file `output` (a user path), created or emptied.  Returns the
// exit code as RunProgram does; false with *err when a file cannot be
// opened, and then nothing has run.
bool RunFilter(std::string_view program, const std::vector<std::string>& args,
               std::string_view input, int64_t offset, std::string_view output,
               int* exit_code, int* err);

// The command line as typed: the arguments joined with single spaces.
std::string CommandTail(int argc, char** argv);
std::string GetEnv(const char* name);
// The number the system knows this process by.
int ProcessId();

}  // namespace host

#endif  // COMMON_HOST_PROGRAMS_H_
