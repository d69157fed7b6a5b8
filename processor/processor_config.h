// Reading Pallamar.Cfg: keyword lines and the two blocks.
//
// Each keyword line is "KEYWORD value" (see common/config_reader.h); the
// keywords are dispatched through one table.  Text values are trimmed of
// spaces (ADDRESS, ALIAS and LOGFILE are lower-cased), numbers are
// ParseInt16Wrapped values that take effect only above their floor, flags stand
// alone. BEGIN_NEWSNODES and BEGIN_NEWSGROUPS hand the following lines to the
// block readers of the node and newsgroup tables, up to the block's "end" line.
//
// Warnings (unrecognized statements, bad month names, bad block lines, a
// keyword without its value) are reported through the log as they are met
// and reading goes on.  A fatal condition stops reading and comes back as a
// gw::Failure for the caller to end the run with.
#ifndef PROCESSOR_PROCESSOR_CONFIG_H_
#define PROCESSOR_PROCESSOR_CONFIG_H_

#include <string>

#include "common/config_keywords.h"
#include "common/config_reader.h"
#include "common/gateway_log.h"
#include "processor/group_table.h"
#include "processor/node_table.h"
#include "processor/processor_settings.h"

namespace pallamar {

// Everything the configuration sets.
struct ProcessorConfig {
  ProcessorSettings settings;
  NodeTable nodes;
  GroupTable groups;
};

// Reads the open configuration file to its end, then sorts the newsgroup
// table.  Returns false with *failure filled on a fatal condition.
bool ReadProcessorConfig(gw::ConfigReader* reader, gw::GatewayLog* log,
                         ProcessorConfig* config, gw::Failure* failure);

}  // namespace pallamar

#endif  // PROCESSOR_PROCESSOR_CONFIG_H_
