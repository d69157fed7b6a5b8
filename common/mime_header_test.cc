/*
 * Tests parameter lookup on parsed field values, media type extraction with its fallback, and
 * parsing of a value made of a megabyte of semicolons.
 */
#include "common/mime_header.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

// The cases cover a quoted value holding ";" and an escaped quote, names in any case with blanks
// around "=", empty segments, a name without "=", and RFC 2231 encoded and split values.
TEST(MimeHeaderTest, ParametersOfFieldValues) {
  struct Case {
    std::string value, name;
    bool found;
    std::string parameter;
  } cases[] = {
      {"text/plain; charset=\"iso-8859-1\"; format=flowed", "charset", true,
       "iso-8859-1"},
      {"text/plain; CharSet = utf-8 ;format=flowed", "charset", true, "utf-8"},
      {"multipart/mixed; boundary=\"a;b=c\\\"d\"; x=y", "boundary", true,
       "a;b=c\"d"},
      {"multipart/mixed; boundary=\"a;b\"; x=y", "x", true, "y"},
      {"text/plain; ;; junk; charset=koi8-r", "charset", true, "koi8-r"},
      {"text/plain; name", "name", false, ""},
      // RFC 2231: encoded, and in sections joined in order.
      {"attachment; filename*=UTF-8''Gr%C3%BC%C3%9Fe.txt", "filename", true,
       "Gr\xC3\xBC\xC3\x9F"
       "e.txt"},
      {"attachment; filename*1=\"b.txt\"; filename*0*=iso-8859-1'de'%E4",
       "filename", true,
       "\xC3\xA4"
       "b.txt"},
      {"attachment; filename*1=b", "filename", false, ""},
  };
  for (const Case& c : cases) {
    std::string value;
    EXPECT_EQ(c.found,
              MimeParameterValue(ParseMimeField(c.value), c.name, true, &value))
        << c.value;
    // The value is compared only when found, since a failed lookup leaves it untouched.
    EXPECT_EQ(c.parameter, c.found ? value : "") << c.value;
  }
}

TEST(MimeHeaderTest, MediaTypes) {
  struct Case {
    std::string value, type;
  } cases[] = {
      {"Text/HTML; charset=utf-8", "text/html"},
      {"  multipart/alternative  ;boundary=x", "multipart/alternative"},
      {"", "text/plain"},
      {"text", "text/plain"},
      {"text/", "text/plain"},
      {"a/b/c", "text/plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.type, MediaType(ParseMimeField(c.value), "text/plain"))
        << c.value;
  }
}

// A value of a megabyte of ";" (the most an article's header holds) is
// read in one pass: each search for a parameter's "=" ends at the next ";".
TEST(MimeHeaderTest, ManySemicolonsWithoutParameters) {
  const MimeField field =
      ParseMimeField("text/plain" + std::string(1024 * 1024, ';') + "a=b");
  EXPECT_EQ("text/plain", field.token);
  // Only "a=b" yields a parameter; every empty segment before it is skipped.
  ASSERT_EQ(1u, field.parameters.size());
  EXPECT_EQ("b", field.parameters[0].value);
}

}  // namespace
}  // namespace gw
