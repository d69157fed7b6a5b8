#include "tosser/tosser_article.h"

namespace quellin {

void ResetArticle(TosserArticle* a, ArticleKind kind) {
  a->kind = kind;
  a->announced_length.clear();
  a->cancel = false;
  a->newsgroups.clear();
  a->path.clear();
  a->to_name_found = false;
  a->targets.clear();
  gw::FillField(&a->header.dateTime, ' ');
  gw::FillField(&a->header.subject, ' ');
  a->header.timesRead = 0;
  a->header.cost = 0;
  a->header.replyTo = 0;
  a->header.nextReply = 0;
}

}  // namespace quellin
