// Packing one per-node batch.
//
// The batch (a file NNNNnnnn.UUT of the outbound directory, named by the
// receiving node's net and node in hexadecimal) is packed while its node's
// busy flag is held (packer/busy_flag.h): it is renamed to a fresh .PKU name
// that no file of the directory has, the user's compressor is run to add it
// to the node's archive of the day (packer/archive_choice.h), and the
// archive is attached to the node (packer/file_attach.h).  When the
// compressor fails, the batch gets its old name back for the next run.
#ifndef PACKER_PACK_BATCH_H_
#define PACKER_PACK_BATCH_H_

#include <string>

#include "common/gateway_log.h"
#include "packer/packer_settings.h"

namespace satchet {

// Packs the batch `name` unless its node is busy or the name is not a
// batch name (both reported; the batch waits for the next run).  *previous
// is the .PKU name given last in this run, updated here.  Returns false when
// the run must end, reported and with the exit code set: the compressor
// failed (3), or a directory has gone missing (1).
bool PackBatch(gw::GatewayLog* log, const PackerSettings& s,
               const std::string& name, std::string* previous);

}  // namespace satchet

#endif  // PACKER_PACK_BATCH_H_
