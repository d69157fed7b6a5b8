/*
 * Checks both subject functions against one table, where each row gives a raw field with its
 * expected stripped and normalized results.
 */
#include "exporter/subject.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrit {
namespace {

TEST(SubjectTest, PrefixesTable) {
  struct Case {
    std::string field, stripped, normalized;
  };
  // The 17-byte row keeps its embedded NUL, so text after the first NUL must be dropped; "Ready"
  // and "Fwd: re: x" show that only a leading "re:" counts.
  const Case cases[] = {
      {"Disk", "Disk", "Disk"},
      {"RE: re:Disk", "Disk", "Re: Disk"},
      {"re: RE:  Re: Hello", "Hello", "Re: Hello"},
      {std::string("  Re:Modems \0junk", 17), "Modems", "Re: Modems"},
      {"re:", "", "Re: "},
      {"Ready", "Ready", "Ready"},
      {"Fwd: re: x", "Fwd: re: x", "Fwd: re: x"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripReplyPrefix(c.field), c.stripped) << c.field;
    EXPECT_EQ(NormalizeSubject(c.field), c.normalized) << c.field;
  }
}

}  // namespace
}  // namespace ferrit
