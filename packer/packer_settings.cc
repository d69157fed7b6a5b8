/*
 * Reads the switches of the command line into PackerSettings, checking each as it is read and
 * stopping at the first that fails. The month names are checked before the log is named, so a bad
 * -S ends the run with no log at all. Every later failure hands back its message in *failure.
 */
#include "packer/packer_settings.h"

#include "common/command_line.h"
#include "common/command_listing.h"
#include "common/dates.h"
#include "common/host.h"
#include "common/text.h"

namespace satchet {

std::string DirectorySwitch(std::string_view tail, char letter) {
  // A switch value never holds a space, so a single space tells "absent"
  // apart from "given empty".
  constexpr std::string_view kAbsent = " ";
  std::string value = gw::FindSwitch(tail, letter, kAbsent);
  // A value of just a space comes back only when the switch is absent, so an empty string here is
  // never a given value.
  if (value == kAbsent) return "";
  return host::WithTrailingSeparator(value);
}

bool ParseNetNode(std::string_view value, int16_t* net, int16_t* node) {
  int slash = gw::FindChar(value, '/');
  // A result of 0 means no slash; for "250/12" the slash is at 4, so the net reads "250" and the
  // node reads "12".
  if (slash == 0) return false;
  *net = gw::ParseInt16Wrapped(value.substr(0, slash - 1));
  *node = gw::ParseInt16Wrapped(value.substr(slash));
  return true;
}

bool GoOnAfterListing(gw::GatewayLog* log, const gw::FileList& list) {
  switch (gw::TellCommandListing(log, list, "")) {
    case gw::CommandListing::kBadPath:
      log->exit_code = kExitCommandLine;
      return false;
    // The run goes on with exit code 2, unless a later failure sets another.
    case gw::CommandListing::kSearchError:
      log->exit_code = kExitSearchError;
      return true;
    case gw::CommandListing::kNothingFound:
    case gw::CommandListing::kListed:
      break;
  }
  return true;
}

SettingsResult ReadSettings(gw::GatewayLog* log, std::string_view tail,
                            PackerSettings* s, std::string* failure) {
  s->month_string = gw::FindSwitch(tail, 'S', gw::kDefaultMonthString);
  if (!gw::IsMonthString(s->month_string, /*spaces_allowed=*/true)) {
    host::ConsoleLine();
    host::ConsoleLine(
        "Invalid length for -s parameter (month string) - must be 36 "
        "characters!");
    host::ConsoleLine();
    return SettingsResult::kBadMonthString;
  }
  // Stored before the log is named, so the "Begin version" record already has these month names.
  log->month_string = s->month_string;

  s->log_name = gw::FindSwitch(tail, 'L', "NUL");
  gw::SetLogName(log, s->log_name);

  s->batch_mask = gw::FindSwitch(tail, 'F', kDefaultBatchMask);

  s->netmail_dir = DirectorySwitch(tail, 'M');
  if (!s->netmail_dir.empty()) {
    // The null device exists in every existing directory.
    host::File probe;
    int err = 0;
    // Only "path not found" is fatal: any other failure to open the null device leaves the
    // directory accepted.
    if (host::Open(s->netmail_dir + "NUL", host::OpenMode::kRead, &probe,
                   &err)) {
      host::Close(&probe, &err);
    } else if (err == host::kErrPathNotFound) {
      *failure = "Bad netmail directory given on command line";
      return SettingsResult::kFailed;
    }
  }

  s->outbound_dir = DirectorySwitch(tail, 'O');
  if (s->outbound_dir.empty()) {
    *failure = "Outbound directory not given on command line";
    return SettingsResult::kFailed;
  }
  std::string program = gw::FindSwitch(tail, 'P', "");
  if (program.empty()) {
    *failure = "Compression program not given on command line";
    return SettingsResult::kFailed;
  }
  // Underscores in the -P value become spaces, so switches can follow the program path.
  s->compressor = gw::CompressorCommand(program);
  std::string address = gw::FindSwitch(tail, 'A', "");
  if (address.empty()) {
    *failure = "Net/Node address not given on command line";
    return SettingsResult::kFailed;
  }
  if (!ParseNetNode(address, &s->own_net, &s->own_node)) {
    *failure = "Invalid Net/Node Address in Command line!";
    return SettingsResult::kFailed;
  }
  return SettingsResult::kRead;
}

}  // namespace satchet
