// The area walk: every configured area in table order, every new message
// of it through conversion, output, rewrite and copies, and the area's
// high-water mark moved to its highest message.
//
// Console lines per area (directory as configured):
//   "No *.MSG files found in <dir>"      no message file at all
//   "No messages found in <dir>"         only the high-water message
//   "Scanning <count> messages in <dir>"
//   "Processing messages <first> through <highest> ..."
// and, after each exported message, the progress text "Message: <n>"
// followed by as many backspaces, so that the next one overwrites it.  The
// log gets ": <k> message(s) exported from <newsgroup>" per area that
// exported any.
//
// The changes go out in groups through the journal (exporter/
// export_journal.h): a run first finishes the journal an interrupted run
// left, and ends by syncing what it changed, keeping the last Message-ID
// (exporter/message_id_state.h) and deleting the journal.  A message that
// cannot be read or written keeps the area's mark below it.
#ifndef EXPORTER_AREA_WALK_H_
#define EXPORTER_AREA_WALK_H_

#include <string>
#include <vector>

#include "common/gateway_log.h"
#include "exporter/article_convert.h"
#include "exporter/article_output.h"
#include "exporter/export_journal.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"
#include "exporter/message_rewrite.h"

namespace ferrit {

// The group whose record is being written to the journal.
struct GroupState {
  bool has_batch = false;    // its 'B' entry is written
  int64_t batch_length = 0;  // the batch's length before it
  // The text and work files of its KA9Q jobs (their numbers are claimed).
  std::vector<std::string> job_files;
};

struct ExportRun {
  ExporterConfig* config = nullptr;
  gw::GatewayLog* log = nullptr;
  ConversionState conversion;
  int last_file_count = 0;  // files found by the most recent area scan
  host::File batch;         // news batch output, open from the first article
  Ka9qQueue queue;          // KA9Q output
  Journal journal;
  std::string id_path;            // the Message-ID state file
  GroupState group;               // the group being written
  std::vector<std::string> dirs;  // directories changed, synced at the end
  bool keep_journal = false;      // a group's changes were cut short
  // The directories of the areas walked: their listings are dropped once
  // their messages are out, and again after each later group (copies may
  // have listed them again).
  std::vector<std::string> walked;
  // The ":" records of areas whose messages wait in the group; logged
  // once the group is out.
  std::vector<std::string> summaries;
};

// The directory of the journal and Message-ID state: the KA9Q spool
// directory, or the batch's (the current directory for the null device or
// another special file).
std::string StateDirectory(const ExporterSettings& s);

// Walks every area: finishes an interrupted run's journal first, ends by
// syncing and deleting the journal.  A fatal failure stops the walk (the
// current area's mark unmoved, the messages gathered since the last group
// left for the next run) and comes back in *failure.
bool RunAreas(ExportRun* run, gw::Failure* failure);

}  // namespace ferrit

#endif  // EXPORTER_AREA_WALK_H_
