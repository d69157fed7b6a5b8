// Sender and recipient names of tossed messages.
//
// FidoNet messages carry plain personal names of at most 35 bytes (the
// 36-byte name fields keep a NUL after them), while Usenet and Internet mail
// carry addresses with comments, quotes and route syntax.  The sender of a
// news article is the personal name read out of its From value:
//
//   John Smith <js@example.org>      John Smith
//   js@example.org (John Smith)      John Smith
//   <js@example.org>                 js
//   john.smith@example.org           john smith
//   "Smith, John" <js@example.org>   Smith, John
//   /C=US/PN=Mary_Jones/O=Acme       Mary Jones
//
// The recipient of a mail message is the board user that one of the
// addresses of its To, Cc or Apparently-To values reaches through the alias
// table: the comment and the text around an address in angle brackets are
// set aside, the comma-separated addresses are tried in order, and the
// first one known gives the name.  An address in a domain that has a domain
// alias takes its name from the user part (dots become spaces, proper-cased
// when the alias's option begins with "C" or "c"); otherwise the address's
// own alias names the user.
#ifndef TOSSER_SENDER_NAMES_H_
#define TOSSER_SENDER_NAMES_H_

#include <array>
#include <string>
#include <string_view>

#include "common/stored_message.h"
#include "tosser/alias_table.h"
#include "tosser/tosser_config.h"

namespace quellin {

// The text a message's to_name gets when no address of the article is known.
inline constexpr std::string_view kUnknownRecipient = "<unknown at this site>";

// The sender name of a From value: at most 35 bytes, no trailing spaces,
// empty when the value yields none.
std::string SenderName(std::string_view from_value);

// The board user that one address (lower case, no surrounding blanks)
// reaches.  False when the table knows neither the address's domain nor the
// address itself.
bool LookupRecipient(const AliasTable& aliases, std::string_view address,
                     std::string* name);

// The board user of a To, Cc or Apparently-To value: at most 35 bytes, no
// trailing spaces.  False when no address of the value is known.
bool RecipientName(std::string_view value, const AliasTable& aliases,
                   std::string* name);

// Applies one To, Cc or Apparently-To value to a message's to_name: a known
// name replaces the field and sets *found; when none is known and *found is
// still clear, the field says so.
void SetRecipient(std::string_view value, const AliasTable& aliases,
                  std::array<char, gw::StoredMessageHeader::kNameLength>* to,
                  bool* found);

}  // namespace quellin

#endif  // TOSSER_SENDER_NAMES_H_
