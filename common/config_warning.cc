/*
 * Builds the two standard configuration warnings from a fixed prefix, the config name and the
 * offending line, and sends every warning through ConfigWarning, which writes an empty console
 * line before calling ReportError.
 */
#include "common/config_warning.h"

#include <string>

#include "common/host.h"

namespace gw {

void ConfigWarning(GatewayLog* log, std::string_view message) {
  host::ConsoleLine();
  ReportError(log, message);
}

void WarnUnrecognized(GatewayLog* log, std::string_view config_name,
                      std::string_view line) {
  std::string m = "Unrecognized statement in ";
  m.append(config_name).append(": ").append(line);
  ConfigWarning(log, m);
}

// Only an empty value counts as missing, so a value of a single space is accepted.
bool MissingValue(std::string_view value_text) { return value_text.empty(); }

void WarnMissingValue(GatewayLog* log, std::string_view config_name,
                      std::string_view line) {
  std::string m = "Missing value in ";
  m.append(config_name).append(": ").append(line);
  ConfigWarning(log, m);
}

}  // namespace gw
