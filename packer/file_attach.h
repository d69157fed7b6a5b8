// Attaching an archive to the receiving node for the FidoNet mailer.
//
// Two ways, chosen by the command line:
//
// File-attach message (a netmail directory was given): a new stored message
// N.MSG in the netmail directory, N one above the highest number there (or
// the next free number above it), holding only the 190-byte header (see
// common/stored_message.h):
//   from_name "Satchet", to_name "Sysop", subject the archive path,
//   date_time now ("dd Mon yy hh:mm:ss", NUL, space),
//   dest net/node the receiving node, orig net/node our own,
//   attribute 0x0191 (private, file attached, kill when sent, local),
//   every other field 0.
//
// Flow file (no netmail directory): the line "#" + archive path + CR LF in
// the node's flow file, outbound directory + NNNNnnnn (the node's net and
// node in hexadecimal) + ".?lo"; a new one is named ".flo".  The "#" asks
// the mailer to cut the archive to zero length once it is sent.
//
// The reader of these lines and messages is a mailer or tosser of this host,
// so the archive is named by its host path (drive mapped, each existing
// component in its letter case on disk, "/" between components), whatever
// form the outbound directory was given in.  Console and log lines keep the
// path as the user wrote it.
#ifndef PACKER_FILE_ATTACH_H_
#define PACKER_FILE_ATTACH_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gateway_log.h"
#include "common/host.h"
#include "common/stored_message.h"
#include "packer/packer_settings.h"

namespace satchet {

// Private, file attached, kill when sent, local: 0x0191.
inline constexpr int16_t kAttachAttribute = gw::kAttrPrivate |
                                            gw::kAttrFileAttached |
                                            gw::kAttrKillSent | gw::kAttrLocal;

// The archive path as the mailer is told it: its host path.
std::string AttachPath(std::string_view archive);

// The header of the file-attach message for `archive` sent to net/node,
// dated `now`.
gw::StoredMessageHeader FileAttachHeader(const PackerSettings& settings,
                                         std::string_view archive, int16_t net,
                                         int16_t node,
                                         const host::LocalTime& now);

// True when the flow file at `path` already holds a line that, with
// surrounding spaces removed, is "#" and a path whose host path equals
// `archive_host_path` without regard to case (so an entry written in DOS
// form by an earlier version counts too).  Lines may end in CR LF, LF or CR.
// A file that cannot be read holds nothing.
bool FlowFileLists(std::string_view path, std::string_view archive_host_path);

// Attaches `archive` (just given the batch `batch_name`, for net/node) in
// the way the settings choose.  Problems are reported here.  Returns false
// when the run must end: the outbound directory has gone missing (reported,
// exit code 1).
bool AttachArchive(gw::GatewayLog* log, const PackerSettings& settings,
                   std::string_view archive, std::string_view batch_name,
                   int16_t net, int16_t node);

}  // namespace satchet

#endif  // PACKER_FILE_ATTACH_H_
