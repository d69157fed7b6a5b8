// Processing one inbound rnews batch: every article is read, routed and
// appended to the outbound batch of each receiving downlink; then the
// inbound file is deleted.
//
// The outbound batches are opened for appending the first time an article
// is routed to them and stay open for the rest of the run, so articles of
// every inbound file go to the same open files in reading order.  The body
// of an article streams from the read block to the outbound buffers line by
// line; it is never held in memory.
#ifndef PROCESSOR_INBOUND_FILE_H_
#define PROCESSOR_INBOUND_FILE_H_

#include <string>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "common/inbound_cycle.h"
#include "common/news_batch.h"
#include "processor/article_router.h"
#include "processor/node_table.h"
#include "processor/processor_config.h"
#include "processor/processor_settings.h"

namespace pallamar {

// Write buffer under each outbound batch: the OUTBUFFER setting or this
// much, whichever is larger (fewer system calls for the same bytes).
inline constexpr size_t kMinOutBuffer = 128 * 1024;

// The run's outbound batches.  Holds open files: it must stay in place for
// the whole run (the end sequence flushes and closes them).  Downlinks whose
// output paths name the same file, however spelt, share one open file, so
// their articles are not interleaved by separate buffers and each article is
// written to that file once.  The file is recognised by its identity once
// opened, not by the text of the path.
struct OutboundSet {
  host::File files[kMaxDownlinks];
  // Indexed by downlink number - 1.
  NodeMask open = 0;                // downlinks whose batch is open
  int file_of[kMaxDownlinks] = {};  // for those: the downlink whose file
  bool known[kMaxDownlinks] = {};   // for owners: the identity is known
  host::FileIdentity id[kMaxDownlinks];
};

// Everything the processing of the inbound files needs for the run.
struct InboundRun {
  const ProcessorSettings* settings = nullptr;
  RoutingTables routing;
  gw::GatewayLog* log = nullptr;
  gw::ArticleReader* reader = nullptr;  // header store sized for the run
  OutboundSet* outbound = nullptr;
  gw::InboundCycle cycle;  // the life of each inbound file
  // The article being read: the downlinks whose batches take it, and its
  // console line and start as written.
  NodeMask mask = 0;
  std::string console;
  std::string head;
  // Articles of the file passed on to no downlink, by reason.
  int loops = 0;
  int no_downlink = 0;
  int oversized = 0;
};

// Wires a run together once the configuration has been read: the routing
// tables and settings, the reader's settings (KILLCR, HEADERLINES) and the
// inbound-file cycle.  The run must stay in place: the cycle refers to it.
void PrepareRun(ProcessorConfig* config, gw::GatewayLog* log,
                gw::ArticleReader* reader, OutboundSet* outbound,
                InboundRun* run);

// Processes the inbound file `directory` + `name` and deletes it, through
// the cycle of common/inbound_cycle.h (a file in which no batch line is
// found is reported with "No news batch found in" and kept).  What of it
// was not passed on, and why, is logged in one record (flag ":"):
// "Not relayed from n: 2 loops, 1 for no downlink, 1 oversized, 1 format
// error".  Returns
// false with *failure filled when the run must end (the file is then left in
// place); a file that cannot be deleted is reported, sets exit code 5, and
// the run goes on.
bool ProcessInboundFile(InboundRun* run, const std::string& directory,
                        const std::string& name, gw::Failure* failure);

}  // namespace pallamar

#endif  // PROCESSOR_INBOUND_FILE_H_
