// Body runs: the fast path through an article body.
//
// Inside a body, every line the article still announces is passed on
// exactly as read, line feed included, unless KILLCR edits it.  So a stretch
// of the read block made of complete lines that all lie within the announced
// count can be handed on as one span instead of line by line, with the same
// effect on the reader's state (block position, remaining and owed counts,
// end of the article) as reading those lines one by one.  The line that
// would end the block, a line still being assembled, a line that runs past
// the count, and everything under KILLCR stay with the line reader.
#ifndef PROCESSOR_BODY_RUN_H_
#define PROCESSOR_BODY_RUN_H_

#include <string_view>

#include "common/news_batch.h"

namespace pallamar {

// When the reader is inside an article body and its block holds one or more
// complete body lines within the announced count (not the block's last
// line), consumes them all and sets *run to their bytes (valid until the
// next call on the reader).  Otherwise returns false and changes nothing;
// the caller then takes the next event from gw::NextEvent.
bool NextBodyRun(gw::ArticleReader* r, std::string_view* run);

}  // namespace pallamar

#endif  // PROCESSOR_BODY_RUN_H_
