/*
 * Resets a TosserArticle between articles so that nothing from the previous article carries into
 * the next one's conversion and area decision.
 */
#include "tosser/tosser_article.h"

namespace quellin {

void ResetArticle(TosserArticle* a, ArticleKind kind) {
  // The headers pointer is left as it was; only the fields set below are reset.
  a->kind = kind;
  a->announced_length.clear();
  a->cancel = false;
  a->oversized = false;
  a->newsgroups.clear();
  a->path.clear();
  a->message_id.clear();
  a->to_name_found = false;
  a->targets.clear();
  a->content_type.clear();
  a->transfer_encoding.clear();
  a->disposition.clear();
  gw::FillField(&a->header.date_time, ' ');
  gw::FillField(&a->header.subject, ' ');
  a->header.times_read = 0;
  a->header.cost = 0;
  a->header.reply_to = 0;
  a->header.next_reply = 0;
}

}  // namespace quellin
