/*
 * Checks the name rules through tables of inputs and expected names: From values for SenderName,
 * addresses against three alias tables for RecipientName, and a sequence of SetRecipient calls
 * that share one field and one found flag. Each table row names its input when it fails.
 */
#include "tosser/sender_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellin {
namespace {

TEST(SenderNameTest, FromValues) {
  // Forty bytes with no marks exercise only the final cut to 35 bytes.
  const std::string forty(40, 'x');
  struct {
    std::string from;
    std::string name;
  } cases[] = {
      {"John Smith <js@example.org>", "John Smith"},
      {"js@example.org (John Smith)", "John Smith"},
      {"js@example.org ( John Smith )", "John Smith"},
      {"<js@example.org>", "js"},
      {"john.smith@example.org", "john smith"},
      {"\"Smith, John\" <js@example.org>", "Smith, John"},
      {"/C=US/ADMD=X/PN=Mary_Jones/O=Acme", "Mary Jones"},
      {"/PN=  Mary Jones  ", "Mary Jones"},
      {"(comment) Name <n@example.org>", "(comment) Name"},
      {"js@example.org ()", "js"},        // empty comment: the address
      {"js@example.org (x", "js"},        // no closing parenthesis
      {"js@e.org (John) Smith", "John"},  // text after the comment
      {"'John Smith' <j@e.org>", "John Smith"},
      {"'John Smith` <j@e.org>", "John Smith"},
      {"\"'(Ann)'\" <a@e.org>", "Ann"},  // nested marks, peeled in turn
      {"\"\" <a@e.org>", "\"\""},        // too short to peel
      {"user%relay@host", "user"},
      {"%user@host", "%user"},
      {"@host", "@host"},
      {"John_Q._Public@e.org", "John Q. Public"},
      {"John   Smith <j@e.org>", "John Smith"},
      {"Jo \"JJ Smith <j@e.org>", "Jo JJ Smith"},  // lone quote removed
      {"Jo Smith\" <j@e.org>", "Jo Smith"},        // quote at the end
      {"\"Jo\" Smith <j@e.org>", "\"Jo\" Smith"},
      {forty, std::string(35, 'x')},
      {"Averylongfamilyname-Doubledname, Firstname <a@e.org>",
       "Averylongfamilyname-Doubledname"},
      {"Short, Name <a@e.org>", "Short, Name"},
      {"Name <", "Name <"},
      {"Name <x", "Name <x"},
      {"<>", ""},
      {"", ""},
      {"Max Mustermann                     X", "Max Mustermann X"},
      {std::string(34, 'a') + " b", std::string(34, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name, SenderName(c.from)) << c.from;
  }
}

// Builds a table from lines such as "address name" or "@domain option", sorting it once every line
// is in.
AliasTable Aliases(const std::vector<std::string>& lines) {
  AliasTable t;
  for (const std::string& line : lines) AddAliasLine(line, &t);
  SortAliases(&t);
  return t;
}

TEST(RecipientNameTest, ExactAndDomainAliases) {
  const AliasTable both = Aliases({"jane@d.org Jane Doe", "@d.org C"});
  const AliasTable exact = Aliases({"jane@d.org Jane Doe"});
  // Bob's alias name is 40 'B' plus 'x', so its lookup shows the cut to 35 bytes; "@d.org c"
  // proper-cases with a lower-case option, while "@plain.org keep" leaves the user part as typed.
  const AliasTable many =
      Aliases({"aaa@x.org A", "bbb@x.org B", "ccc@x.org C", "ddd@x.org D",
               "eee@x.org E", "@d.org c", "@plain.org keep", "zzz@x.org Z",
               "bob@x.org " + std::string(40, 'B') + "x"});
  struct {
    const AliasTable* table;
    const char* value;
    const char* name;  // nullptr: none known
  } cases[] = {
      {&both, "jane@d.org", "Jane"},
      {&both, "bob.smith@d.org", "Bob smith"},
      {&both, "Bob.Smith@D.ORG", "Bob smith"},
      {&exact, "Jane <jane@d.org>", "Jane Doe"},
      {&exact, "Jane < JANE@d.org >", "Jane Doe"},
      {&exact, "jane@d.org (Jane)", "Jane Doe"},
      {&exact, "x@y.org, jane@d.org, z@y.org", "Jane Doe"},
      {&exact, "x@y.org,   jane@d.org", "Jane Doe"},
      {&exact, "jane@d.org.uk", nullptr},
      {&exact, "nobody@d.org", nullptr},
      {&exact, "", nullptr},
      {&many, "who.ever@d.org", "Who ever"},  // found in a larger table
      {&many, "who.ever@plain.org", "who ever"},
      {&many, "@d.org", nullptr},
      {&many, "o'brien@d.org", "O'Brien"},
      {&many, "-x_y.1@d.org", "-x_y 1"},  // no control bytes from marks
      {&many, "..jo@d.org", "  jo"},
      {&many, "bob@x.org", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
      {&many, "eee@x.org", "E"},
  };
  // For rows that expect no match, only the returned flag is checked, not the name.
  for (const auto& c : cases) {
    std::string name = "unset";
    const bool found = RecipientName(c.value, *c.table, &name);
    if (c.name == nullptr) {
      EXPECT_FALSE(found) << c.value;
    } else {
      EXPECT_TRUE(found) << c.value;
      EXPECT_EQ(c.name, name) << c.value;
    }
  }
}

TEST(RecipientNameTest, ToNameFollowsTheArticlesLines) {
  const AliasTable t = Aliases({"jane@d.org Jane Doe", "bob@d.org Bob"});
  // The field starts zeroed and found starts false, as for a message before any recipient line.
  std::array<char, gw::StoredMessageHeader::kNameLength> to{};
  bool found = false;
  // A miss before any hit writes the placeholder and leaves found false.
  SetRecipient("stranger@else.org", t, &to, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(std::string(kUnknownRecipient), gw::FieldText(to));
  // The byte right after the placeholder must be NUL.
  EXPECT_EQ('\0', to[kUnknownRecipient.size()]);
  SetRecipient("jane@d.org", t, &to, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ("Jane Doe", gw::FieldText(to));
  SetRecipient("stranger@else.org", t, &to, &found);  // a later miss
  EXPECT_EQ("Jane Doe", gw::FieldText(to));
  SetRecipient("bob@d.org", t, &to, &found);  // a later hit replaces
  EXPECT_EQ("Bob", gw::FieldText(to));
  // Bytes 3 to 35 after "Bob" must all be NUL, so nothing of "Jane Doe" remains once the shorter
  // name is written.
  EXPECT_EQ(std::string(33, '\0'), std::string(to.data() + 3, 33));
}

}  // namespace
}  // namespace quellin
