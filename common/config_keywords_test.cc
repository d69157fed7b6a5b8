/*
 * Runs ReadKeywordLines over small files with a four-keyword table. It checks which lines reach
 * handlers, the console warnings in both wordings, that a handler returning false ends the
 * reading, and a table block read in two passes. It also checks the failure texts and two value
 * helpers.
 */
#include "common/config_keywords.h"

#include <gtest/gtest.h>

#include <string>

#include "common/host.h"
#include "common/test_support.h"
#include "common/text.h"

namespace gw {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

struct Context {
  KeywordReading* reading = nullptr;
  std::string seen;  // "keyword=value|" for every handled line
  // Trace of the table callbacks: "?line" for a reject, "#n" for the allocation, "+line" for each
  // stored line.
  std::string table;
};

// The value text keeps its separating space, hence entries such as "NAME= x".
bool Note(Context* c, std::string_view v) {
  c->seen += c->reading->keyword + "=" + std::string(v) + "|";
  return true;
}
// Returning false ends ReadKeywordLines with err still 0.
bool Stop(Context*, std::string_view) { return false; }
bool Table(Context* c, std::string_view) {
  TableBlock t;
  t.normalize = [](std::string_view raw) { return LowerCase(raw); };
  // Lines of two or more bytes are entries, so "c" is rejected and counted out.
  t.is_entry = [](const std::string& line) { return line.size() > 1; };
  t.reject = [c](const std::string& line) { c->table += "?" + line; };
  t.allocate = [c](size_t n) {
    c->table += "#" + std::to_string(n);
    return true;
  };
  t.store = [c](const std::string& line) { c->table += "+" + line; };
  int err = 0;
  // The reader stands right after the BEGIN_T line, which is where the block starts.
  return ReadTableBlock(c->reading->reader, t, &err) == TableBlockResult::kRead;
}

// Keywords are upper-cased before matching, so "name" and "quiet" in a file reach these entries.
constexpr ConfigKeyword<Context> kTable[] = {
    {"NAME", ConfigValueKind::kValue, Note},
    {"QUIET", ConfigValueKind::kFlag, Note},
    {"STOP", ConfigValueKind::kFlag, Stop},
    {"BEGIN_T", ConfigValueKind::kBlock, Table},
};

TEST(ConfigKeywordsTest, KeywordLinesWarningsAndTables) {
  // In the last case the trace "?c#2+ab+c+de" is the counting reject, the count 2, then all three
  // lines stored lower-cased; "NAME n" after the end line is still handled.
  struct Case {
    std::string text;
    UnknownKeywordWarning unknown;
    bool ok;
    std::string seen;
    std::string table;
    std::string console;
  } cases[] = {
      {"name x\r\n;c\r\n\r\nquiet\r\nQUIET on\r\n",
       UnknownKeywordWarning::kUnrecognized, true, "NAME= x|QUIET=|QUIET= on|",
       "", ""},
      {"FOO 1\r\nNAME\r\nNAME y\r\n", UnknownKeywordWarning::kUnrecognized,
       true, "NAME= y|", "",
       "\r\nUnrecognized statement in T.Cfg: FOO 1\r\n"
       "\r\nMissing value in T.Cfg: NAME\r\n"},
      {"FOO 1\r\n", UnknownKeywordWarning::kBadLine, true, "", "",
       "\r\nBad config file line: FOO 1\r\n"},
      {"STOP\r\nNAME z\r\n", UnknownKeywordWarning::kUnrecognized, false, "",
       "", ""},
      {"BEGIN_T\r\nAb\r\nc\r\nDE\r\nend\r\nNAME n\r\n",
       UnknownKeywordWarning::kUnrecognized, true, "NAME= n|", "?c#2+ab+c+de",
       ""},
  };
  for (const Case& c : cases) {
    TempDir t;
    WriteFile(t / "t.cfg", c.text);
    KeywordReading r;
    int err = 0;
    ConfigReader reader;
    ASSERT_TRUE(OpenConfig(t / "t.cfg", &reader, &err));
    GatewayLog log;
    r.reader = &reader;
    r.log = &log;
    r.config_name = "T.Cfg";
    r.unknown = c.unknown;
    Context context;
    context.reading = &r;
    // Warnings go to the console and are flushed before the captured output is compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.ok, ReadKeywordLines(&r, kTable, &context, &err)) << c.text;
    host::ConsoleFlush();
    EXPECT_EQ(c.console, testing::internal::GetCapturedStdout()) << c.text;
    // err stays 0 even for STOP, because a handler's false is not a read error.
    EXPECT_EQ(0, err);
    EXPECT_EQ(c.seen, context.seen) << c.text;
    EXPECT_EQ(c.table, context.table) << c.text;
    CloseConfig(&reader);
  }
}

TEST(ConfigKeywordsTest, FailureTextsAndValues) {
  const gw::Failure read = ConfigReadFailure(4, 57, "Q.Cfg");
  EXPECT_EQ(4, read.exit_code);
  EXPECT_EQ("(Err = 57) Error reading config file Q.Cfg", read.message);
  EXPECT_EQ("(Err = 7) Too many newsgroups in config file F.Cfg?",
            TooManyFailure(1, 7, "newsgroups", "F.Cfg").message);
  int n = 5;
  // 20 is not above the floor 20, so n keeps 5.
  SetNumberAbove(" 20", 20, &n);
  EXPECT_EQ(5, n);
  SetNumberAbove(" 21", 20, &n);
  EXPECT_EQ(21, n);
  EXPECT_EQ("news.site", ConfigLowerText("  News.Site  "));
}

}  // namespace
}  // namespace gw
