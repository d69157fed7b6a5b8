// Failure: what a routine that cannot go on hands back to the program's
// main routine.
//
// The routines of the programs and of the library do not end the run
// themselves.  When a failure must end it (a file that cannot be opened, a
// write that fails, a configuration line that cannot be read), the routine
// fills a Failure with the program's exit code and the complete message and
// returns false; every caller passes it up unchanged, and the main routine
// ends the run with it through the closing sequence (gw::FatalError).  The
// exit codes are the program's own, named in its settings header.
#ifndef COMMON_FAILURE_H_
#define COMMON_FAILURE_H_

#include <string>
#include <utility>

namespace gw {

struct Failure {
  int exit_code = 0;
  std::string message;  // complete text for the fatal error
};

// Fills *f and returns false, for `return Fail(f, code, text);`.
inline bool Fail(Failure* f, int exit_code, std::string message) {
  f->exit_code = exit_code;
  f->message = std::move(message);
  return false;
}
// The same with a failure made elsewhere.
inline bool Fail(Failure* f, Failure failure) {
  *f = std::move(failure);
  return false;
}

}  // namespace gw

#endif  // COMMON_FAILURE_H_
