// Tossing one inbound file: an rnews batch of Usenet articles, or one mail
// message (a file whose first article line begins with the mail pattern).
//
// Each article's header lines are gathered and converted; the article then
// goes to its target areas (news: the areas of its newsgroups, unless it is
// a duplicate; mail: the netmail area; what goes nowhere: the bad messages
// area when there is one, otherwise it is discarded), and its body streams
// into all its messages at once.  When the file is done it is deleted and,
// with SUMMARY, the counts of messages per area and of discarded articles
// are logged.
//
// With a HISTORY file, an article or mail message whose Message-ID has been
// tossed before is discarded ("Duplicate message discarded (already
// tossed)!", counted with the discarded ones), and the ID of every one
// written is committed to the history as soon as its messages are
// complete.  The history is synced right after the messages, before an
// inbound file is deleted (and every so many IDs within a long file).
//
// A file in which no article is found (no batch line, and no mail line) is
// reported and kept: it may be mail that waits for a netmail area.  An empty
// file is reported and deleted.  A file that ends inside a news article
// (its writer may have stalled) is reported as a format error and kept:
// what was written of that article goes, and the next run reads the file
// again.  A mail file whose message cannot be begun is reported and kept
// with exit code 6: mail is deleted only once its message is written.
#ifndef TOSSER_INBOUND_FILE_H_
#define TOSSER_INBOUND_FILE_H_

#include <string>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/inbound_cycle.h"
#include "common/mime_text.h"
#include "common/news_batch.h"
#include "tosser/header_convert.h"
#include "tosser/message_history.h"
#include "tosser/message_set.h"
#include "tosser/tosser_article.h"
#include "tosser/tosser_config.h"

namespace quellin {

// Everything the tossing needs for the run.
struct TossRun {
  TosserConfig* config = nullptr;
  gw::GatewayLog* log = nullptr;
  gw::ArticleReader* reader = nullptr;  // header store sized for the run
  HeaderRules rules;
  WriteContext write;
  MessageSet* messages = nullptr;
  TosserArticle article;
  int discarded = 0;       // news articles that went nowhere (with SUMMARY)
  gw::InboundCycle cycle;  // the life of each inbound file
  // With a board character set: the article's body is read as MIME and
  // written as the board's text.
  gw::MimeText mime;
  bool mime_open = false;
  bool mime_failed = false;  // writing the board text failed: see below
  gw::Failure mime_failure;
  MessageHistory* history = nullptr;  // the HISTORY file, when there is one
  gw::KeepFile article_keep;          // the article being tossed keeps its file
};

// Wires a run together once the configuration has been read: the header
// rules, the prepared kludge lines (with CHARSET, the CHRS line of the
// board's set follows them in every message), the reader's settings (KILLCR,
// HEADERLINES, the mail pattern when there is a netmail area) and the
// inbound-file cycle.  The run must stay in place: the cycle refers to it.
void PrepareRun(TosserConfig* config, gw::GatewayLog* log,
                gw::ArticleReader* reader, MessageSet* messages, TossRun* run);

// Tosses `directory` + `name` and deletes it, through the cycle of
// common/inbound_cycle.h.  Returns false with *failure filled when the run
// must end; the file then stays, and the messages of the article being
// written are removed.  A file that cannot be deleted is reported, sets
// exit code 5, and the run goes on.
bool TossFile(TossRun* run, const std::string& directory,
              const std::string& name, gw::Failure* failure);

// Opens the HISTORY file of the settings into *history for the run (see
// tosser/message_history.h); nothing to do without one.  Returns false with
// *failure filled (exit code 5) when it cannot be opened.
bool OpenRunHistory(TossRun* run, MessageHistory* history,
                    gw::Failure* failure);

// The file summary records (flag ":"), then the counts start again.
void LogFileSummary(TossRun* run);

}  // namespace quellin

#endif  // TOSSER_INBOUND_FILE_H_
