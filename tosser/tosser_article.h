// TosserArticle: the article being tossed, one at a time.
//
// An inbound file holds Usenet articles, each framed by an rnews batch line,
// or one mail message that begins with the mail pattern line.  For each
// article the tosser gathers its header lines (unfolded), converts them once
// the empty line after them has been read, and then decides into which
// message areas the article goes.  The conversion fills the message header
// that every message of the article gets, the texts the decision needs
// (newsgroups, path, cancel flag), and edits each header line in place: a
// line that stays in the message text ends with a carriage return (folded
// lines carry inner carriage returns), a dropped line is emptied.
//
// Every field is reset at the start of each article.
#ifndef TOSSER_TOSSER_ARTICLE_H_
#define TOSSER_TOSSER_ARTICLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/news_batch.h"
#include "common/stored_message.h"

namespace quellin {

enum class ArticleKind { kNews, kMail };

struct TosserArticle {
  ArticleKind kind = ArticleKind::kNews;
  // News: the length announced by the batch line, in decimal with one
  // leading space, for the console.
  std::string announced_length;
  bool cancel = false;  // a Control header cancels an article (news)
  // Its header passed the bounds of the header store: it goes to no area of
  // its own.
  bool oversized = false;
  // The article's header lines: lines[0 .. count) of the reader's store,
  // edited in place by the conversion.
  gw::HeaderStore* headers = nullptr;
  std::string newsgroups;  // value of the Newsgroups header, lower case
  std::string path;        // value of the Path header, lower case
  std::string message_id;  // value of the Message-ID header, blanks trimmed
  // Mail: a recipient name has been found (To, Cc, Apparently-To).
  bool to_name_found = false;
  // The header of the article's messages.
  gw::StoredMessageHeader header;
  // With a board character set: the values of the MIME header lines that
  // describe the body (the lines themselves are dropped).
  std::string content_type;
  std::string transfer_encoding;
  std::string disposition;
  // The area numbers the article goes to, in order; a number may appear
  // more than once (a newsgroup named twice).
  std::vector<int> targets;
};

// Clears the article for a new one of `kind`: header lines, texts, flags and
// targets; the message header's date is 20 spaces and its subject 72 spaces,
// the other text fields are left to the caller.
void ResetArticle(TosserArticle* a, ArticleKind kind);

}  // namespace quellin

#endif  // TOSSER_TOSSER_ARTICLE_H_
