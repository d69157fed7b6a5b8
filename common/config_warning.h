// Warnings about configuration lines.
//
// A configuration line that cannot be used is reported and reading goes on:
// one empty console line, then the message reported with the flag "!"
// (console, and the log once the LOGFILE line has been read).  Two
// warnings are the same in every program that reads a configuration file:
// an unknown keyword, and a keyword that takes a value but stands alone on
// its line (it then has no effect).
#ifndef COMMON_CONFIG_WARNING_H_
#define COMMON_CONFIG_WARNING_H_

#include <string_view>

#include "common/gateway_log.h"

namespace gw {

// An empty console line, then ReportError(message).
void ConfigWarning(GatewayLog* log, std::string_view message);
// "Unrecognized statement in " + config name + ": " + line.
void WarnUnrecognized(GatewayLog* log, std::string_view config_name,
                      std::string_view line);
// True when a keyword that takes a value has none: the line ends right
// after the keyword (value text as SplitConfigLine gives it is empty).
bool MissingValue(std::string_view value_text);
// "Missing value in " + config name + ": " + line.
void WarnMissingValue(GatewayLog* log, std::string_view config_name,
                      std::string_view line);

}  // namespace gw

#endif  // COMMON_CONFIG_WARNING_H_
