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
#ifndef EXPORTER_AREA_WALK_H_
#define EXPORTER_AREA_WALK_H_

#include "common/gateway_log.h"
#include "exporter/article_convert.h"
#include "exporter/article_output.h"
#include "exporter/export_message.h"
#include "exporter/exporter_config.h"
#include "exporter/message_rewrite.h"

namespace ferrit {

struct ExportRun {
  ExporterConfig* config = nullptr;
  gw::GatewayLog* log = nullptr;
  ConversionState conversion;
  ArticleOutput output;
  int last_file_count = 0;  // files found by the most recent area scan
  // Messages exported whose rewrites wait for their articles to be synced.
  std::vector<PendingRewrite> pending;
};

// Walks every area.  A fatal failure stops the walk (the current area's
// mark unmoved) and comes back in *failure.
bool RunAreas(ExportRun* run, gw::Failure* failure);

}  // namespace ferrit

#endif  // EXPORTER_AREA_WALK_H_
