// GatewayLog: the reporting machinery every program shares.
//
// A program leaves two traces: lines on the console and one-line records in
// a log file that several programs of the suite may share.  A record is
//
//   flag SP dd SP Mon SP hh:mm:ss SP TAG SP message CR LF
//
// e.g. "+ 05 Mar 14:02:33 PALLAMAR Begin version 0.86".  The month name comes
// from the month string (twelve 3-byte names).  The log file is opened,
// appended to and closed for every record, so programs can share it in turn.
// The log name "NUL" in any case means that nothing is written.
//
// Flags: "+" start, end and ordinary events; "!" errors and warnings; ":"
// summaries and progress; "#" a run that found nothing to do.
//
// The program always leaves through EndProgram or FinishProgram, which write
// the "End (n)" record, close every file and exit with the exit code.  A
// program that keeps no log at all (Hedrel) leaves the same way without the
// record; a run that stops before its log is known and must leave no trace
// in one leaves through LeaveProgram.
#ifndef COMMON_GATEWAY_LOG_H_
#define COMMON_GATEWAY_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

inline constexpr std::string_view kDefaultMonthString =
    "JanFebMarAprMayJunJulAugSepOctNovDec";

// The 3-byte name of month 1..12 from a 36-byte month string.  A month
// outside 1..12 is named as January, so a stray value never reaches outside
// the string.
std::string MonthName(std::string_view month_string, int month);

struct GatewayLog {
  std::string log_name = "NUL";
  std::string month_string = std::string(kDefaultMonthString);
  std::string program_tag;  // "PALLAMAR", "SATCHET", ...
  std::string version;      // "0.86", "0.8 BETA", ...
  std::string message;
  std::string flag;
  int16_t exit_code = 0;
  // Quellin and Pallamar with QUIET: FinishProgram skips "Finished!".
  bool quiet = false;
  // False for a program that keeps no log (Hedrel): its closing sequence
  // writes no "End (n)" record, not even to the null device.
  bool keeps_log = true;
};

// True when the log name means "no log" ("NUL" in any case).
bool LogIsNull(const GatewayLog& log);
// Stores the name and writes the "Begin version <version>" record, flag "+".
void SetLogName(GatewayLog* log, std::string_view name);
// Appends the current message with the current flag as one record.  Does not
// look at the log name being "NUL" beyond opening it (the null device).
// A log that cannot be opened or written is reported on the console only.
void LogLine(GatewayLog* log);
// Writes the message as a console line, then logs it unless the log is NUL.
// An error (flag "!") naming a path on a drive that is not mapped is
// followed on the console by the hint line (HintUnmappedDrive).
void Report(GatewayLog* log);
// Sets the flag to "!" and reports.
void ReportError(GatewayLog* log);
// Shorthands that set the message (and flag) first.
void Report(GatewayLog* log, std::string_view flag, std::string_view message);
void ReportError(GatewayLog* log, std::string_view message);
// An empty console line, ReportError, EndProgram.
[[noreturn]] void FatalError(GatewayLog* log);
// What FatalError tells before the closing sequence: sets the exit code and
// message, writes an empty console line and reports the error.  For a
// routine that leaves the ending to the program's main routine.
void ReportFatal(GatewayLog* log, int exit_code, std::string_view message);
// Sets the exit code and message, then FatalError.
[[noreturn]] void FatalError(GatewayLog* log, int exit_code,
                             std::string_view message);
// Two empty console lines, the "End (n)" record (unless the program keeps
// no log), every file closed, exit.
[[noreturn]] void EndProgram(GatewayLog* log);
// Unless quiet: an empty line and "Finished!"; then EndProgram.
[[noreturn]] void FinishProgram(GatewayLog* log);
// Every file closed, exit with `exit_code`; nothing written.  The last step
// of the closing sequences, and on its own the end of a run stopped before
// its log is known that must leave no record in any log.
[[noreturn]] void LeaveProgram(int exit_code);

// After a failure told on the console: the hint line of
// host::UnmappedDriveHint when `text` names a path that does not exist on a
// drive that is not mapped (once per drive and run); nothing otherwise.  The
// hint goes to the console only.
void HintUnmappedDrive(std::string_view text);

// "(Err = 53) " + text: the number with one leading space, none after it.
// For example ErrMessage(53, "Can't open input file X").
std::string ErrMessage(int err, std::string_view text);
// "(Err = 53 ) " + text: the number printed as a number field.
std::string ErrMessageSpaceAfterNumber(int err, std::string_view text);

}  // namespace gw

#endif  // COMMON_GATEWAY_LOG_H_
