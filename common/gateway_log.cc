/*
 * Builds and writes log records and runs the closing sequences the programs share. Report and
 * ReportError print the current message on the console and, unless the log is NUL, hand it to
 * LogLine. LogLine stamps the message with the flag, local date and time and program tag, then
 * appends it in one open-write-close cycle. Message, flag and exit code live in the GatewayLog and
 * are overwritten by each call that takes them, so they must be set before Report, LogLine or
 * EndProgram reads them. The fatal paths and FinishProgram all end in EndProgram, which writes the
 * End record and leaves through host::Exit.
 */
#include "common/gateway_log.h"

#include "common/host.h"
#include "common/text.h"

namespace gw {

std::string MonthName(std::string_view month_string, int month) {
  // Example: month 3 gives start 6, so the default string yields "Mar"; a string shorter than the
  // start yields an empty name.
  if (month < 1 || month > 12) month = 1;
  const size_t start = size_t(3 * month - 3);
  if (start >= month_string.size()) return "";
  return std::string(month_string.substr(start, 3));
}

bool LogIsNull(const GatewayLog& log) {
  return EqualsIgnoreCase(log.log_name, "NUL");
}

void SetLogName(GatewayLog* log, std::string_view name) {
  log->log_name = std::string(name);
  // LogLine is called directly, so the Begin record goes to the log only, with no console line,
  // and the name is opened even when it is NUL.
  log->message = "Begin version " + log->version;
  log->flag = "+";
  LogLine(log);
}

void LogLine(GatewayLog* log) {
  host::LocalTime now = host::Now();
  std::string record;
  // The whole record is built before the file is opened, so it reaches the file in one Write call.
  record.reserve(32 + log->program_tag.size() + log->message.size());
  record += log->flag;
  record += ' ';
  record += TwoDigits(now.day);
  record += ' ';
  record += MonthName(log->month_string, now.month);
  record += ' ';
  record += TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" +
            TwoDigits(now.second);
  record += ' ';
  record += log->program_tag;
  record += ' ';
  record += log->message;
  record += "\r\n";

  host::File f;
  int err;
  if (!host::Open(log->log_name, host::OpenMode::kAppend, &f, &err)) {
    host::ConsoleLine("Error while attempting to open log file " +
                      log->log_name);
    // The hint is looked up from the log name, since that is the path that failed.
    HintUnmappedDrive(log->log_name);
    return;
  }
  if (!host::Write(&f, record, &err)) {
    host::ConsoleLine("Error while writing to log file " + log->log_name);
    // The file is still closed after a failed write; any close error is not reported again.
    host::Close(&f, &err);
    return;
  }
  // Close can fail while flushing, so its failure is told as a write error too.
  if (!host::Close(&f, &err)) {
    host::ConsoleLine("Error while writing to log file " + log->log_name);
  }
}

void Report(GatewayLog* log) {
  host::ConsoleLine(log->message);
  // Only errors get the unmapped-drive hint, which is looked up from the message text.
  if (log->flag == "!") HintUnmappedDrive(log->message);
  if (!LogIsNull(*log)) LogLine(log);
}

void ReportError(GatewayLog* log) {
  log->flag = "!";
  Report(log);
}

void Report(GatewayLog* log, std::string_view flag, std::string_view message) {
  log->flag = std::string(flag);
  log->message = std::string(message);
  Report(log);
}

void ReportError(GatewayLog* log, std::string_view message) {
  log->message = std::string(message);
  ReportError(log);
}

void FatalError(GatewayLog* log) {
  host::ConsoleLine();
  ReportError(log);
  EndProgram(log);
}

void FatalError(GatewayLog* log, int exit_code, std::string_view message) {
  ReportFatal(log, exit_code, message);
  EndProgram(log);
}

void ReportFatal(GatewayLog* log, int exit_code, std::string_view message) {
  // The code is kept in 16 bits, and host::Exit later passes on only its low 8.
  log->exit_code = static_cast<int16_t>(exit_code);
  log->message = std::string(message);
  host::ConsoleLine();
  ReportError(log);
}

void EndProgram(GatewayLog* log) {
  host::ConsoleLine();
  host::ConsoleLine();
  if (log->keeps_log) {
    // LogLine is called directly rather than through Report, so the End record is not echoed on
    // the console.
    log->message = "End (" + DecimalText(log->exit_code) + ")";
    log->flag = "+";
    LogLine(log);
  }
  LeaveProgram(log->exit_code);
}

void FinishProgram(GatewayLog* log) {
  if (!log->quiet) {
    host::ConsoleLine();
    host::ConsoleLine("Finished!");
  }
  EndProgram(log);
}

void LeaveProgram(int exit_code) { host::Exit(exit_code); }

void HintUnmappedDrive(std::string_view text) {
  const std::string hint = host::UnmappedDriveHint(text);
  if (!hint.empty()) host::ConsoleLine(hint);
}

std::string ErrMessage(int err, std::string_view text) {
  return "(Err =" + SignPaddedDecimal(err) + ") " + std::string(text);
}

std::string ErrMessageSpaceAfterNumber(int err, std::string_view text) {
  return "(Err =" + SignPaddedDecimal(err) + " ) " + std::string(text);
}

}  // namespace gw
