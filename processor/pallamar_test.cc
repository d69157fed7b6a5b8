// Black-box runs of the built pallamar in temporary boards.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace testing_support {
namespace {

// Startup text the program prints before any other output, with DOS line ends; every exact console
// check starts with it.
const std::string kBanner =
    "\r\n\r\nPallamar Newsgroup Processor version 0.86\r\n"
    "Routes rnews batches to FidoNet downlinks.\r\n"
    "Linux edition of the gateway suite.\r\n\r\n";
// Closing text after a run that processed at least one inbound file; runs that process none end
// with kEnd instead.
const std::string kFinished = "\r\nFinished!\r\n\r\n\r\n";
const std::string kEnd = "\r\n\r\n";
// Console line for an article whose Path already names this site; it always directly follows the
// article's "(Len = n)" line.
const std::string kDuplicate =
    "          Duplicate message discarded (we are already in Path line)!\r\n";
// Console line for an article that no downlink takes, whether its groups are unsubscribed or every
// subscriber is already in its Path.
const std::string kNoGroups =
    "          No newsgroups to be exported to any other node!\r\n";

// Expected log record for this program with the given flag; the flags used are "+" for begin, end
// and notices, ":" for progress, "!" for warnings and errors, "#" for the no-files status.
std::string LogRecord(const std::string& flag, const std::string& message) {
  // Log times are masked on both sides (see Board::Log), so records compare exactly whatever the
  // clock reads.
  return MaskedLogRecord("PALLAMAR", flag, message);
}

// Two downlinks whose batches land in kAlphaFile and kBetaFile; "end" closes the block.
const std::vector<std::string> kNodes = {
    "BEGIN_NEWSNODES",
    "alpha 234/17",
    "beta 234/18",
    "end",
};
// A group line starts in column one; a line that starts with a space or a tab names a subscriber
// of the group above it. So comp.x goes to alpha and beta, and comp.y goes to alpha only.
const std::vector<std::string> kGroups = {
    "BEGIN_NEWSGROUPS", "comp.x", " alpha", " beta", "comp.y", "\talpha", "end",
};
// The batch name is the node's net and node number as four hex digits each: 234/17 gives 00EA0011
// and 234/18 gives 00EA0012, with the UUT extension.
const char kAlphaFile[] = "out/00EA0011.UUT";
const char kBetaFile[] = "out/00EA0012.UUT";

// A board: a temporary directory with in/ and out/, a configuration and
// the log file "log".
struct Board {
  // Deleted with the board, so cases in a loop never see each other's files.
  TempDir dir;
  Board() {
    // INFILES and OUTBOUND in Config point at these two directories, relative to the board.
    MakeDirs(dir / "in");
    MakeDirs(dir / "out");
  }
  // The usual settings, then `extra`, then the two blocks (unless given).
  void Config(const std::vector<std::string>& extra = {},
              const std::vector<std::string>& nodes = kNodes,
              const std::vector<std::string>& groups = kGroups) {
    // These settings give this site the alias "mysite", which is put at the front of relayed Path
    // lines.
    std::vector<std::string> lines = {"LOGFILE log", "ADDRESS 1:234/5",
                                      "ALIAS mysite", "INFILES in/*.*",
                                      "OUTBOUND out"};
    // Extra statements go before the blocks, where the program still accepts plain settings.
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.insert(lines.end(), nodes.begin(), nodes.end());
    lines.insert(lines.end(), groups.begin(), groups.end());
    // Written with DOS line ends under the name the program opens when no name is given on the
    // command line.
    WriteFile(dir / "Pallamar.Cfg", DosLines(lines));
  }
  // The default mtime is fixed so tests that give several files different times control the order
  // they are processed in, oldest first.
  void Inbound(const std::string& name, const std::string& bytes,
               long long mtime = 1700000000) {
    WriteFile(dir / ("in/" + name), bytes);
    // The time is set after writing, because the write itself would give the file the current
    // time.
    SetMTime(dir / ("in/" + name), mtime);
  }
  RunResult Run(const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) {
    // The board is the working directory, so the relative paths in the configuration resolve
    // inside it.
    return RunBuilt("pallamar", args, dir.path, env);
  }
  // Dates in the log are masked so the result can be compared with LogRecord output.
  std::string Log() { return MaskLogDates(ReadFile(dir / "log")); }
  std::string File(const std::string& name) { return ReadFile(dir / name); }
  bool Has(const std::string& name) { return Exists(dir / name); }
};

TEST(PallamarTest, RoutesArticlesAndRewritesPath) {
  // Covers the header rewrites: the first Relay-Version and every case variant of it are dropped
  // unless written without a space after the colon, continuation lines are joined to their header,
  // and Path gets "mysite!" in front, also when written "path:".
  Board b;
  b.Config();
  const std::vector<std::string> body = {"body 1", "", "body 3"};
  // Text before the first "#! rnews" line, including the "#! cunbatch" line, is skipped rather
  // than reported as a format error.
  b.Inbound(
      "news1",
      "#! cunbatch\njunk before the first batch line\n" +
          RnewsArticle({"Relay-Version: B 2.10", "Path: a!b",
                        "Newsgroups: comp.x, comp.y", "Subject: hi", "  there",
                        "RELAY-VERSION: again", "Relay-Version:kept"},
                       body) +
          RnewsArticle({"path: c!d", "Newsgroups: comp.y"}, {"x"}) +
          RnewsArticle({"Path:e!f", "NEWSGROUPS: Comp.X"}, {"y"}));
  // The third article's "Path:e!f" has no space after the colon and is passed on unchanged, while
  // "path: c!d" is rewritten, so only the "Path: " spelling is rewritten, in any letter case.
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  const std::string a1 =
      RnewsArticle({"Path: mysite!a!b", "Newsgroups: comp.x, comp.y",
                    "Subject: hi there", "Relay-Version:kept"},
                   body);
  const std::string a2 =
      RnewsArticle({"Path: mysite!c!d", "Newsgroups: comp.y"}, {"x"});
  const std::string a3 =
      RnewsArticle({"Path:e!f", "NEWSGROUPS: Comp.X"}, {"y"});
  // Alpha subscribes to both groups and gets all three articles; "Comp.X" matches comp.x whatever
  // its letter case.
  EXPECT_EQ(a1 + a2 + a3, b.File(kAlphaFile));
  // Beta subscribes only to comp.x, so the comp.y-only article a2 is missing from its batch.
  EXPECT_EQ(a1 + a3, b.File(kBetaFile));
  // Each article prints its Newsgroups line and its length as written out, after the rewrites.
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/news1\r\n" +
                "Newsgroups: comp.x, comp.y (Len = 97)\r\n" +
                "Newsgroups: comp.y (Len = 39)\r\n" +
                "NEWSGROUPS: Comp.X (Len = 31)\r\n" +
                "Deleting inbound file: in/news1\r\n" + kFinished,
            r.out);
  EXPECT_EQ(LogRecord("+", "Begin version 0.86") +
                LogRecord(":", "Processing inbound file: in/news1") +
                LogRecord("+", "End (0)"),
            b.Log());
  // A fully processed inbound file is deleted.
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in"));
}

TEST(PallamarTest, VerboseRunConsoleAndLog) {
  Board b;
  // A single downlink and group, so every article that is passed on ends up in kAlphaFile.
  b.Config({}, {"BEGIN_NEWSNODES", "alpha 234/17", "end"},
           {"BEGIN_NEWSGROUPS", "comp.y", " alpha", "end"});
  // Two headers plus 39 "X-N" lines give 41 header lines, enough to raise the HEADERLINES notice
  // checked below.
  std::vector<std::string> many = {"Path: p", "Newsgroups: comp.y"};
  for (int i = 3; i <= 41; ++i) many.push_back("X-N: " + std::to_string(i));
  // The last article's count is one byte short of this text, so its last line is cut and the run
  // reports a format error.
  const std::string text = "Path: s\nNewsgroups: comp.y\n\nabc\nlast\n";
  // In "first", the articles are in turn a loop (Path already starts with mysite), an unsubscribed
  // group, the long header and the short count.
  b.Inbound("first",
            RnewsArticle({"Path: mysite!d", "Newsgroups: comp.y"}, {"1"}) +
                RnewsArticle({"Path: u", "Newsgroups: misc.x"}, {"2"}) +
                RnewsArticle(many, {"3"}) + "#! rnews " +
                std::to_string(text.size() - 1) + "\n" + text,
            1700000000);
  // A later mtime makes "second" run after "first". Its article has no Newsgroups header, and with
  // no default downlink it goes nowhere.
  b.Inbound("second", RnewsArticle({"Path: v", "Subject: none"}, {"5"}),
            1700000100);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // The announced length, plus 7 for "mysite!" when the Path is rewritten.
  auto len = [](const std::vector<std::string>& headers, const char* body,
                int added) {
    const std::string a = RnewsArticle(headers, {body});
    return std::to_string(a.size() - a.find('\n') - 1 + added);
  };
  // When an article has no Newsgroups line, the console line shows only " (Len = n)" with nothing
  // before it.
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/first\r\n" +
                "Newsgroups: comp.y (Len = 37)\r\n" + kDuplicate +
                "Newsgroups: misc.x (Len = 37)\r\n" + kNoGroups +
                "Excessive header lines-check config (HEADERLINES)\r\n"
                "Attempting to increase header storage area\r\n" +
                "Newsgroups: comp.y (Len = " + len(many, "3", 7) + ")\r\n" +
                "Newsgroups: comp.y (Len = 43)\r\n" +
                "\r\nERROR in format of file: first\r\n" +
                "Deleting inbound file: in/first\r\n" +
                "\r\nProcessing inbound file: in/second\r\n" + " (Len = " +
                len({"Path: v", "Subject: none"}, "5", 7) + ")\r\n" +
                kNoGroups + "Deleting inbound file: in/second\r\n" + kFinished,
            r.out);
  // Only the notices, errors and a per-file summary of the articles not relayed go to the log; the
  // per-article lines stay on the console.
  EXPECT_EQ(
      LogRecord("+", "Begin version 0.86") +
          LogRecord(":", "Processing inbound file: in/first") +
          LogRecord("!", "Excessive header lines-check config (HEADERLINES)") +
          LogRecord("!", "Attempting to increase header storage area") +
          LogRecord("!", "ERROR in format of file: first") +
          LogRecord(":",
                    "Not relayed from first: 1 loop, 1 for no downlink, "
                    "1 format error") +
          LogRecord(":", "Processing inbound file: in/second") +
          LogRecord(":", "Not relayed from second: 1 for no downlink") +
          LogRecord("+", "End (0)"),
      b.Log());
  // The long header survives with every line kept, in order, once storage has been increased; only
  // its Path is rewritten.
  std::vector<std::string> many_out = many;
  many_out[0] = "Path: mysite!p";
  // The cut article is still relayed with its cut line "las", after the long-header article.
  EXPECT_EQ(RnewsArticle(many_out, {"3"}) +
                RnewsArticle({"Path: mysite!s", "Newsgroups: comp.y"},
                             {"abc", "las"}),
            b.File(kAlphaFile));
}

// Each case runs on a fresh board with comp.y, so an article that is kept lands in kAlphaFile.
TEST(PallamarTest, DuplicateRules) {
  struct Case {
    const char* path;
    std::vector<std::string> args;
    std::vector<std::string> config;
    // The Path line expected in the output; a null pointer means the article is discarded as a
    // duplicate.
    const char* written_path;  // nullptr: discarded as a duplicate
  } cases[] = {
      {"a!b", {}, {}, "Path: mysite!a!b"},
      {"mysite!b", {}, {}, nullptr},
      {"mysite!b", {"-I"}, {}, "Path: mysite!b"},
      {"mysite!b", {"/i"}, {}, "Path: mysite!b"},
      {"mysite!b", {}, {"IGNOREFIRST"}, "Path: mysite!b"},
      {"mysite!b", {"-i"}, {"IGNOREFIRST"}, nullptr},
      {"mysite!b", {}, {"IGNOREFIRST", "ignorefirst"}, nullptr},
      {"mysite!b", {"-X"}, {}, nullptr},
      {"x!mysite!y", {"-I"}, {}, nullptr},
      {"x!mysite", {}, {}, nullptr},
      {"x!mysite2!y", {}, {}, "Path: mysite!x!mysite2!y"},
      {"mysite2!y", {}, {}, "Path: mysite!mysite2!y"},
      {"mysite", {}, {}, "Path: mysite!mysite"},
  };
  // From the cases: -I, /i and IGNOREFIRST each let the first Path element be this site, and two
  // of them together cancel out. A match anywhere else, including the last element, is a
  // duplicate. Elements are matched whole, so "mysite2" is not the site. A Path of only "mysite"
  // is relayed with the alias put in front.
  for (const Case& c : cases) {
    Board b;
    b.Config(c.config);
    b.Inbound("n", RnewsArticle(
                       {std::string("Path: ") + c.path, "Newsgroups: comp.y"},
                       {"b"}));
    const RunResult r = b.Run(c.args);
    EXPECT_EQ(0, r.status) << c.path;
    if (c.written_path == nullptr) {
      EXPECT_FALSE(b.Has(kAlphaFile)) << c.path;
      // The duplicate line follows the article's length line directly.
      EXPECT_NE(std::string::npos, r.out.find(")\r\n" + kDuplicate)) << c.path;
    } else {
      EXPECT_EQ(RnewsArticle({c.written_path, "Newsgroups: comp.y"}, {"b"}),
                b.File(kAlphaFile))
          << c.path;
      // Kept articles must not print any duplicate text.
      EXPECT_EQ(std::string::npos, r.out.find("Duplicate")) << c.path;
    }
  }
}

// A downlink named as a whole Path element does not get the article; "betax" and "xbeta" do not
// match beta, and a Path of only "beta" still counts.
TEST(PallamarTest, DownlinksNamedInPathAreSkipped) {
  struct Case {
    const char* path;
    bool alpha;
    bool beta;
  } cases[] = {
      {"a!beta!c", true, false},    {"a!betax!c", true, true},
      {"beta", true, false},        {"xbeta!alphax", true, true},
      {"alpha!beta", false, false}, {"c!beta", true, false},
  };
  for (const Case& c : cases) {
    Board b;
    b.Config();
    b.Inbound("n", RnewsArticle(
                       {std::string("Path: ") + c.path, "Newsgroups: comp.x"},
                       {"b"}));
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(c.alpha, b.Has(kAlphaFile)) << c.path;
    EXPECT_EQ(c.beta, b.Has(kBetaFile)) << c.path;
    // The no-exports line must appear exactly when neither downlink took the article.
    const bool note = r.out.find(kNoGroups) != std::string::npos;
    EXPECT_EQ(!c.alpha && !c.beta, note) << c.path;
  }
}

TEST(PallamarTest, DefaultAndEveryGroupDownlinks) {
  Board b;
  // A ">" line marks a downlink that gets every group, and "@" marks the default for articles with
  // no listed group; "every" writes 00EA0013.UUT and "dflt" writes 00EA0014.UUT.
  b.Config({},
           {"BEGIN_NEWSNODES", "alpha 234/17", ">every 234/19", "@dflt 234/20",
            "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", " alpha", "comp.empty", "end"});
  const std::string x = RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"1"});
  const std::string empty =
      RnewsArticle({"Path: p", "Newsgroups: comp.empty"}, {"2"});
  const std::string unlisted =
      RnewsArticle({"Path: p", "Newsgroups: misc.unlisted"}, {"3"});
  const std::string none =
      RnewsArticle({"Path: p", "Subject: no groups"}, {"4"});
  b.Inbound("n", x + empty + unlisted + none);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  auto out = [](const std::string& path_group, const std::string& line) {
    return RnewsArticle({"Path: mysite!p", path_group}, {line});
  };
  // comp.x goes to its subscriber alpha and to "every", but not to the default.
  EXPECT_EQ(out("Newsgroups: comp.x", "1"), b.File("out/00EA0011.UUT"));
  EXPECT_EQ(out("Newsgroups: comp.x", "1") + out("Newsgroups: comp.empty", "2"),
            b.File("out/00EA0013.UUT"));
  // Both the unlisted group and the article without a Newsgroups line go only to the default.
  EXPECT_EQ(
      out("Newsgroups: misc.unlisted", "3") + out("Subject: no groups", "4"),
      b.File("out/00EA0014.UUT"));

  // Without a default downlink an unlisted group goes nowhere.
  Board nodefault;
  // The "every" downlink alone does not take articles of unlisted groups.
  nodefault.Config({}, {"BEGIN_NEWSNODES", ">every 234/19", "end"});
  nodefault.Inbound("n", unlisted);
  const RunResult r2 = nodefault.Run();
  EXPECT_EQ(0, r2.status);
  EXPECT_EQ(std::vector<std::string>{}, ListDir(nodefault.dir / "out"));
  EXPECT_NE(
      std::string::npos,
      r2.out.find("Newsgroups: misc.unlisted (Len = 44)\r\n" + kNoGroups));
}

// A ".all" entry matches every group that begins with the part before it, in any letter case.
// "computers" and "COMP" match comp.all, "co" does not, and "alt.binaries.x" matches only itself.
TEST(PallamarTest, PrefixEntries) {
  struct Case {
    const char* groups;
    bool alpha;
    bool beta;
  } cases[] = {
      {"comp.lang.c", true, false},    {"computers", true, false},
      {"alt.binaries.x", false, true}, {"alt.binaries.y", false, false},
      {"misc.a, COMP", true, false},   {"co", false, false},
  };
  for (const Case& c : cases) {
    Board b;
    b.Config({}, kNodes,
             {"BEGIN_NEWSGROUPS", "comp.all", " alpha", "alt.binaries.x",
              " beta", "end"});
    b.Inbound("n",
              RnewsArticle({"Path: p", std::string("Newsgroups: ") + c.groups},
                           {"b"}));
    EXPECT_EQ(0, b.Run().status);
    EXPECT_EQ(c.alpha, b.Has(kAlphaFile)) << c.groups;
    EXPECT_EQ(c.beta, b.Has(kBetaFile)) << c.groups;
  }
}

TEST(PallamarTest, OutputPathForms) {
  // Addresses outside the own zone, points, domains, a missing zone or net, and a "+" explicit
  // file. A missing zone or net is taken from the own address 1:234/5, so "/18" writes 00EA0012.
  const std::vector<std::string> nodes = {
      "BEGIN_NEWSNODES",
      ">z2 2:250/17",
      ">own 234/17",
      ">point 1:234/5.3",
      ">dom 3:100/1@othernet",
      ">nonet /18",
      ">spool +C:\\Spool\\Name.??",
      "end",
  };
  struct Case {
    const char* outbound;
    std::vector<std::string> extra;
    // Files expected for z2, own, point, dom and nonet, in that order; the spool file is checked
    // separately.
    std::vector<std::string> files;  // host paths below the board
  } cases[] = {
      {"C:\\OUT",
       {},
       {"OUT.002/00FA0011.UUT", "OUT/00EA0011.UUT",
        "OUT/00EA0005.PNT/00000003.UUT", "othernet.003/00640001.UUT",
        "OUT/00EA0012.UUT"}},
      {"C:\\OUT\\",
       {"NOZONES", "PKTEXT pkt"},
       {"OUT/00FA0011.pkt", "OUT/00EA0011.pkt", "OUT/00EA0005.PNT/00000003.pkt",
        "othernet.003/00640001.pkt", "OUT/00EA0012.pkt"}},
      {"C:/OUT",
       {"PKTEXT"},
       {"OUT.002/00FA0011", "OUT/00EA0011", "OUT/00EA0005.PNT/00000003",
        "othernet.003/00640001", "OUT/00EA0012"}},
  };
  for (const Case& c : cases) {
    Board b;
    // The directories are made beforehand, so each case checks only how a path is mapped.
    for (const char* d :
         {"OUT", "OUT.002", "OUT/00EA0005.PNT", "othernet.003", "Spool"}) {
      MakeDirs(b.dir / d);
    }
    std::vector<std::string> extra = c.extra;
    extra.push_back(std::string("OUTBOUND ") + c.outbound);
    b.Config(extra, nodes, {"BEGIN_NEWSGROUPS", "comp.x", "end"});
    const std::string in =
        RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"});
    const std::string out =
        RnewsArticle({"Path: mysite!p", "Newsgroups: comp.x"}, {"b"});
    b.Inbound("n", in);
    // DOSDRIVE_C maps the drive letter to the board, so "C:\OUT" reaches the OUT directory made
    // above.
    const RunResult r = b.Run({}, {"DOSDRIVE_C=" + b.dir.path});
    EXPECT_EQ(0, r.status) << c.outbound << r.out;
    for (const std::string& f : c.files) {
      EXPECT_EQ(out, b.File(f)) << c.outbound << " " << f;
    }
    const std::vector<std::string> spool = ListDir(b.dir / "Spool");
    ASSERT_EQ(1u, spool.size());
    EXPECT_TRUE(std::regex_match(spool[0], std::regex("name\\.[0-9][0-9]")))
        << spool[0];
    EXPECT_EQ(out, b.File("Spool/" + spool[0]));
  }
}

TEST(PallamarTest, LinuxOutboundPathsWithNewZonePointAndDomainDirectories) {
  Board b;
  MakeDirs(b.dir / "OUT.003");
  // A Linux OUTBOUND with a trailing slash. Zone and domain directories that do not exist are made
  // beside it in lower case, and an existing OUT.003 is reused for zone 3 whatever its case.
  b.Config({"OUTBOUND " + b.dir.path + "/out/"},
           {"BEGIN_NEWSNODES", ">pt 2:250/17.1", ">far 1:1/1@Other",
            ">three 3:1/2", ">own 1:234/5.7", "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status) << r.out;
  const std::string out =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.x"}, {"b"});
  EXPECT_EQ(out, b.File("out.002/00FA0011.PNT/00000001.UUT"));
  EXPECT_EQ(out, b.File("other.001/00010001.UUT"));
  EXPECT_EQ(out, b.File("OUT.003/00010002.UUT"));
  EXPECT_EQ(out, b.File("out/00EA0005.PNT/00000007.UUT"));
  // Only these entries: no other spelling of a zone or domain directory is made.
  EXPECT_EQ((std::vector<std::string>{"OUT.003", "Pallamar.Cfg", "in", "log",
                                      "other.001", "out", "out.002"}),
            ListDir(b.dir.path));
}

TEST(PallamarTest, DownlinksSharingAFileGetEachArticleOnce) {
  Board b;
  // a and b both map to 00EA0011.UUT (zone 1 is the own zone), and c names the same file in
  // another case. The file must get each article once, not once per downlink.
  b.Config({},
           {"BEGIN_NEWSNODES", ">a 234/17", ">b 1:234/17",
            ">c +OUT/00ea0011.uut", ">d 234/18", "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  // The 200000-byte body needs many write blocks, so sharing must hold across them.
  const std::string big(200000, 'x');
  // "q!a" skips a but not b or c, so the second article still reaches the shared file. "Path: d"
  // skips d, so beta lacks the third article.
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {big, "1"}) +
                     RnewsArticle({"Path: q!a", "Newsgroups: comp.x"}, {"2"}) +
                     RnewsArticle({"Path: d", "Newsgroups: comp.x"}, {big}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status) << r.out;
  const std::string first =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.x"}, {big, "1"});
  const std::string second =
      RnewsArticle({"Path: mysite!q!a", "Newsgroups: comp.x"}, {"2"});
  const std::string third =
      RnewsArticle({"Path: mysite!d", "Newsgroups: comp.x"}, {big});
  // EXPECT_TRUE keeps a mismatch from printing the long strings.
  EXPECT_TRUE(b.File(kAlphaFile) == first + second + third);
  EXPECT_TRUE(b.File(kBetaFile) == first + second);
  EXPECT_EQ((std::vector<std::string>{"00EA0011.UUT", "00EA0012.UUT"}),
            ListDir(b.dir / "out"));
}

TEST(PallamarTest, OneFileUnderSeveralSpellingsIsShared) {
  Board b;
  // A relative path, the same path with "./", and a mapped drive path with "." and upper case all
  // name out/d1.uut and must be found to be one file.
  b.Config({},
           {"BEGIN_NEWSNODES", ">a +out/d1.uut", ">b +./out/d1.uut",
            ">c +C:\\OUT\\.\\D1.UUT", ">d +out/d2.uut", "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  const std::string big(200000, 'x');
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {big, "1"}) +
                     RnewsArticle({"Path: q!a", "Newsgroups: comp.x"}, {"2"}));
  const RunResult r = b.Run({}, {"DOSDRIVE_C=" + b.dir.path});
  EXPECT_EQ(0, r.status) << r.out;
  const std::string first =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.x"}, {big, "1"});
  const std::string second =
      RnewsArticle({"Path: mysite!q!a", "Newsgroups: comp.x"}, {"2"});
  EXPECT_TRUE(b.File("out/d1.uut") == first + second);
  EXPECT_TRUE(b.File("out/d2.uut") == first + second);
  EXPECT_EQ((std::vector<std::string>{"d1.uut", "d2.uut"}),
            ListDir(b.dir / "out"));
}

TEST(PallamarTest, ConfigurationWarnings) {
  Board b;
  // Statements are matched in any letter case. A tab after a keyword is not accepted, lines
  // starting with ";" are comments, and a line that starts with a space is not a comment.
  WriteFile(b.dir / "Pallamar.Cfg",
            DosLines({"FOO bar",
                      "LOGFILE log",
                      "; a comment",
                      "",
                      "MONTHSTRING JanFeb",
                      " ;indented",
                      "ADDRESS\t1:2/3",
                      "ALIAS",
                      "address 1:234/5",
                      "alias MySite",
                      "INFILES in/*.*",
                      "MONTHSTRING JanFebMarAprMayJunJulAugSepOctNovDe ",
                      "BEGIN_NEWSNODES extra text",
                      "Alpha 234/17",
                      "bogus",
                      "",
                      "END",
                      "BEGIN_NEWSGROUPS",
                      " alpha",
                      "comp.x",
                      " nobody",
                      "  end"}));
  // Status 1 comes from the empty inbound directory, not from the warnings; each warning lets the
  // run go on.
  const RunResult r = b.Run();
  EXPECT_EQ(1, r.status);
  // From the cases: a MONTHSTRING shorter than 36 characters is rejected, "BEGIN_NEWSNODES extra
  // text" still opens the block, and a blank node line is reported. A subscriber line before any
  // group, and a subscriber with no node of that name, are reported.
  const std::vector<std::string> warnings = {
      "Invalid MonthString format in Pallamar.Cfg",
      "Unrecognized statement in Pallamar.Cfg:  ;indented",
      "Unrecognized statement in Pallamar.Cfg: ADDRESS\t1:2/3",
      "Missing value in Pallamar.Cfg: ALIAS",
      "Invalid MonthString format in Pallamar.Cfg",
      "Bad config file NewsNodes line: bogus",
      "Bad config file NewsNodes line: ",
      "Bad config file NewsGroups line (not a NewsGroup):  alpha",
      "Bad config file NewsGroups line (not a NewsNode):  nobody",
  };
  // FOO bar comes before LOGFILE, so it reaches only the console, and the log's first record is
  // Begin.
  std::string console =
      kBanner + "\r\nUnrecognized statement in Pallamar.Cfg: FOO bar\r\n";
  std::string log = LogRecord("+", "Begin version 0.86");
  for (const std::string& w : warnings) {
    console += "\r\n" + w + "\r\n";
    log += LogRecord("!", w);
  }
  EXPECT_EQ(console + "\r\nNo batched newsgroup files found\r\n" + kEnd, r.out);
  EXPECT_EQ(log + LogRecord("#", "No batched newsgroup files found") +
                LogRecord("+", "End (1)"),
            b.Log());
}

TEST(PallamarTest, NodeLinesWithoutAddressAndUnknownSubscribersAreIgnored) {
  Board b;
  // A node line whose second word is not a full net/node address is reported and does not become a
  // downlink; "\tFido" names no node and is reported too.
  b.Config({},
           {"BEGIN_NEWSNODES", ">fido fidonet", ">half 2:250", "alpha 234/17",
            "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", " alpha", "\tFido", "end"});
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"}));
  const RunResult r = b.Run({"-q"});
  EXPECT_EQ(0, r.status);
  const std::vector<std::string> warnings = {
      "Bad config file NewsNodes line (not an address): >fido fidonet",
      "Bad config file NewsNodes line (not an address): >half 2:250",
      "Bad config file NewsGroups line (not a NewsNode): \tFido",
  };
  std::string log = LogRecord("+", "Begin version 0.86");
  for (const std::string& w : warnings) {
    // With -q, the warnings still print on the console, each after a blank line.
    EXPECT_NE(std::string::npos, r.out.find("\r\n\r\n" + w + "\r\n")) << w;
    log += LogRecord("!", w);
  }
  // The log must begin with these records; later records are not checked.
  EXPECT_EQ(0u, b.Log().rfind(log, 0)) << b.Log();
  // Neither line became a downlink, so nothing went to a made-up node.
  EXPECT_EQ(std::vector<std::string>{"00EA0011.UUT"}, ListDir(b.dir / "out"));
  EXPECT_EQ(RnewsArticle({"Path: mysite!p", "Newsgroups: comp.x"}, {"b"}),
            b.File(kAlphaFile));
}

TEST(PallamarTest, MonthStringAndSecondLogFile) {
  Board b;
  // There is no ADDRESS, OUTBOUND or block: the run stops at the empty inbound directory with
  // status 1.
  WriteFile(b.dir / "Pallamar.Cfg",
            DosLines({"LOGFILE first.log",
                      "MONTHSTRING ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                      "LOGFILE Second.LOG", "ALIAS a", "INFILES in/*.*"}));
  EXPECT_EQ(1, b.Run().status);
  // The first log got its Begin record with the standard month names; the
  // second gets every record with the configured ones.
  const std::string stamp = "[0-9]{2} ([A-Z][a-z]{2}) [0-9:]{8} PALLAMAR ";
  // The first log holds Begin alone, so the second LOGFILE sends every later record to the new
  // file.
  EXPECT_TRUE(
      std::regex_match(b.File("first.log"),
                       std::regex("\\+ " + stamp + "Begin version 0.86\r\n")));
  const std::string configured = "[0-9]{2} [A-Z0-9]{3} [0-9:]{8} PALLAMAR ";
  // The second log also holds Begin, so switching log files writes Begin again to the new one.
  EXPECT_TRUE(std::regex_match(
      b.File("second.log"),
      std::regex("\\+ " + configured + "Begin version 0.86\r\n# " + configured +
                 "No batched newsgroup files found\r\n\\+ " + configured +
                 "End \\(1\\)\r\n")))
      << b.File("second.log");
}

TEST(PallamarTest, ConfigurationFileFromCommandLine) {
  Board b;
  // No configuration file exists yet, so the default name cannot be opened and the run ends with
  // status 4.
  const RunResult missing = b.Run();
  EXPECT_EQ(4, missing.status);
  EXPECT_EQ(kBanner +
                "\r\n(Err = 53 ) Unable to open configuration file "
                "Pallamar.Cfg - no action taken!\r\n" +
                kEnd,
            missing.out);
  const RunResult named = b.Run({"my.cfg", "-x"});
  EXPECT_EQ(4, named.status);
  // A command-line name is shown in upper case, and "-x" does not stop the name from being used.
  EXPECT_NE(std::string::npos,
            named.out.find("configuration file MY.CFG - no action taken!"));

  // A Linux path is shown as typed; on a drive that is not mapped, the
  // first failure naming a path is followed by a hint.
  const struct {
    std::string name;
    std::string shown;
  } names[] = {
      {b.dir / "No/Such.Cfg", b.dir / "No/Such.Cfg - no action taken!\r\n"},
      {"C:\\Gate\\Pallamar.Cfg",
       "C:\\GATE\\PALLAMAR.CFG - no action taken!\r\n(drive C: is not "
       "mapped: set DOSDRIVE_C to the directory that stands for C:)\r\n"},
  };
  for (const auto& n : names) {
    // DOSDRIVE_C is set but empty, which is how an unmapped drive is tested.
    const RunResult r = b.Run({n.name}, {"DOSDRIVE_C="});
    EXPECT_EQ(4, r.status);
    EXPECT_EQ(kBanner + "\r\n(Err = 76 ) Unable to open configuration file " +
                  n.shown + kEnd,
              r.out);
  }

  // The leftmost name is used; the host finds it whatever its case.
  WriteFile(b.dir / "other.cfg", DosLines({"LOGFILE log", "INFILES in/*.*"}));
  // Status 1 (no inbound files) shows that the leftmost name, other.cfg, was opened, not
  // second.cfg.
  const RunResult r = b.Run({"-q", "other.cfg", "second.cfg"});
  EXPECT_EQ(1, r.status);
}

// An absolute Linux path is the configuration file, not a switch, beside a
// DOS switch on the same line.
TEST(PallamarTest, AbsoluteConfigurationPathAndSwitch) {
  Board b;
  // INFILES is an absolute Linux path, so the file works from any working directory.
  WriteFile(b.dir / "conf.cfg",
            DosLines({"LOGFILE log", "INFILES " + b.dir.path + "/in/*.*"}));
  // "/I" is read as a switch while the absolute path starting with "/" is read as the file name.
  const RunResult r = b.Run({"/I", b.dir / "conf.cfg"});
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("No batched newsgroup files found"));
}

TEST(PallamarTest, BadInboundPattern) {
  struct Case {
    std::vector<std::string> config;
    // The text expected on the console and in the log.
    std::string message;  // the pattern follows when there is one
  } cases[] = {
      {{"INFILES nodir/*.*"},
       "Invalid filespec given in config file: nodir/*.*"},
      {{"INFILES C:\\NODIR\\*.*"},
       "Invalid filespec given in config file: C:\\NODIR\\*.*"},
      {{}, "Invalid filespec given in config file"},
  };
  for (const Case& c : cases) {
    Board b;
    std::vector<std::string> lines = {"LOGFILE log", "ALIAS a"};
    lines.insert(lines.end(), c.config.begin(), c.config.end());
    WriteFile(b.dir / "Pallamar.Cfg", DosLines(lines));
    const RunResult r = b.Run({}, {"DOSDRIVE_C=" + b.dir.path});
    // Status 2 for a bad inbound pattern, with no banner lines about processing.
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(kBanner + "\r\n" + c.message + "\r\n" + kEnd, r.out);
    EXPECT_EQ(LogRecord("+", "Begin version 0.86") + LogRecord("!", c.message) +
                  LogRecord("+", "End (2)"),
              b.Log());
  }
}

TEST(PallamarTest, EmptyFileIsDeletedFileWithoutBatchLineIsKept) {
  Board b;
  b.Config();
  // The bytes after "#! cunbatch" are not valid compressed data, so unpacking fails and the file
  // is kept.
  const std::string compressed = "#! cunbatch\n\x1f\x9d\x90#! rnews 5\n";
  // "#! rnewsX" is not a batch line, so this file has no batch and is kept.
  const std::string text = "no batch line here\n#! rnewsX 5\n";
  // The mtimes set the order zero, packed, text, news, which is the order the console checks.
  b.Inbound("zero", "", 1700000000);
  b.Inbound("packed", compressed, 1700000100);
  b.Inbound("text", text, 1700000200);
  b.Inbound("news", RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"}),
            1700000300);
  const RunResult r = b.Run();
  // Corrupt compressed data: the unpacker fails.
  const std::string not_unpacked =
      "File packed could not be unpacked: gzip ended with exit status 1 - "
      "file kept";
  // Status 5 reports that some inbound files were kept, even though news was relayed.
  EXPECT_EQ(5, r.status);
  EXPECT_EQ(kBanner + "\r\nFile zero was apparently empty\r\n" +
                "Deleting inbound file: in/zero\r\n" + "\r\n" + not_unpacked +
                "\r\n" + "\r\nProcessing inbound file: in/text\r\n" +
                "No news batch found in text - file kept\r\n" +
                "\r\nProcessing inbound file: in/news\r\n" +
                "Newsgroups: comp.y (Len = 37)\r\n" +
                "Deleting inbound file: in/news\r\n" + kFinished,
            r.out);
  EXPECT_EQ(LogRecord("+", "Begin version 0.86") +
                LogRecord("!", "File zero was apparently empty") +
                LogRecord("!", not_unpacked) +
                LogRecord(":", "Processing inbound file: in/text") +
                LogRecord("!", "No news batch found in text - file kept") +
                LogRecord(":", "Processing inbound file: in/news") +
                LogRecord("+", "End (5)"),
            b.Log());
  // Kept files stay byte for byte, so a later run can try them again.
  EXPECT_EQ(compressed, b.File("in/packed"));
  EXPECT_EQ(text, b.File("in/text"));
  EXPECT_EQ((std::vector<std::string>{"packed", "text"}),
            ListDir(b.dir / "in"));
  EXPECT_EQ(std::vector<std::string>{"00EA0011.UUT"}, ListDir(b.dir / "out"));
}

// A name holding a separator (legal on Linux) names no file of the inbound
// directory: it is passed over and never blocks the run.
TEST(PallamarTest, NameHoldingSeparatorIsPassedOver) {
  Board b;
  b.Config();
  const std::string odd =
      RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"});
  // The backslash is part of a Linux file name here, not a directory separator.
  b.Inbound("odd\\name.txt", odd, 1700000000);
  b.Inbound("news", RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"}),
            1700000300);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // The odd file prints nothing at all, not even a Processing line.
  EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/news\r\n" +
                "Newsgroups: comp.y (Len = 37)\r\n" +
                "Deleting inbound file: in/news\r\n" + kFinished,
            r.out);
  EXPECT_EQ(odd, b.File("in/odd\\name.txt"));
  EXPECT_EQ(std::vector<std::string>{"odd\\name.txt"}, ListDir(b.dir / "in"));
}

// A file just written is waited for until it has settled; one the news
// transport keeps writing to is left for the next run.
TEST(PallamarTest, FileStillBeingWrittenIsLeftForTheNextRun) {
  Board b;
  b.Config();
  const std::string in = RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"});
  // "old" has the fixed past mtime. "quiet" and "busy" are new, so the run waits to see whether
  // they settle.
  b.Inbound("old", in);
  WriteFile(b.dir / "in/quiet", in);
  WriteFile(b.dir / "in/busy", in);
  RunResult r;
  {
    // The writer keeps growing "busy" until the end of this scope, which covers the whole run.
    KeepAppending writer(b.dir / "in/busy");
    r = b.Run({"-q"});
  }
  EXPECT_EQ(0, r.status);
  const std::string note =
      "File busy is still being written - left for the next run";
  // The note is on the console despite -q, and is logged with the "+" flag.
  EXPECT_NE(std::string::npos, r.out.find("\r\n" + note + "\r\n")) << r.out;
  EXPECT_NE(std::string::npos, b.Log().find(LogRecord("+", note))) << b.Log();
  EXPECT_EQ(std::vector<std::string>{"busy"}, ListDir(b.dir / "in"));
  const std::string out =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"b"});
  // Only old and quiet were relayed; busy stays in the inbound directory.
  EXPECT_EQ(out + out, b.File(kAlphaFile));
}

TEST(PallamarTest, OldestFirstAppendedToExistingBatchQuietly) {
  Board b;
  // QUIET stops every processing line from printing, so the console shows only the banner and
  // kEnd.
  b.Config({"QUIET"});
  // A batch already in place must be appended to, never replaced.
  WriteFile(b.dir / kAlphaFile, "OLD\n");
  const std::string first =
      RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"1"});
  const std::string second =
      RnewsArticle({"Path: q", "Newsgroups: comp.y"}, {"2"});
  // "a" is written first but is newer, so "b" is processed before it.
  b.Inbound("a", second, 1700000500);
  b.Inbound("b", first, 1700000000);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kBanner + kEnd, r.out);
  // The articles come after OLD in mtime order: p from "b", then q from "a".
  EXPECT_EQ("OLD\n" +
                RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"1"}) +
                RnewsArticle({"Path: mysite!q", "Newsgroups: comp.y"}, {"2"}),
            b.File(kAlphaFile));
  EXPECT_FALSE(b.Has(kBetaFile));
  EXPECT_EQ(LogRecord("+", "Begin version 0.86") +
                LogRecord(":", "Processing inbound file: in/b") +
                LogRecord(":", "Processing inbound file: in/a") +
                LogRecord("+", "End (0)"),
            b.Log());
}

// A batch a killed run or a power cut left ending inside an article is cut
// back to its last complete article before the run appends to it.
TEST(PallamarTest, CutBatchIsRepairedBeforeTheRunAppends) {
  // A complete article that the repair must keep.
  const std::string whole =
      RnewsArticle({"Path: mysite!o", "Newsgroups: comp.y"}, {"old"});
  struct Case {
    std::string name;
    std::string tail;
  } cases[] = {
      {"cut article", "#! rnews 80\nPath: mysite!c\nNewsgroups: comp.y\n"},
      {"cut batch line", "#! rnews 8"},
      {"NUL bytes", std::string(4096, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.Config({"QUIET"});
    WriteFile(b.dir / kAlphaFile, whole + c.tail);
    b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"new"}));
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status);
    // The message counts exactly the tail's bytes and names the batch with a DOS separator.
    const std::string message =
        "Removed " + std::to_string(c.tail.size()) +
        " bytes after the last complete article of out\\00EA0011.UUT";
    // The repair message still prints under QUIET.
    EXPECT_EQ(kBanner + "\r\n" + message + "\r\n" + kEnd, r.out);
    EXPECT_EQ(LogRecord("+", "Begin version 0.86") +
                  LogRecord(":", "Processing inbound file: in/n") +
                  LogRecord("!", message) + LogRecord("+", "End (0)"),
              b.Log());
    EXPECT_EQ(
        whole + RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"new"}),
        b.File(kAlphaFile));
  }
}

TEST(PallamarTest, FormatErrorCutsTheLine) {
  Board b;
  b.Config();
  // Announced one byte short: the last body line is cut by one byte.
  const std::string text = "Path: p\nNewsgroups: comp.y\n\nabc\nlast\n";
  const std::string next =
      RnewsArticle({"Path: q", "Newsgroups: comp.y"}, {"2"});
  // The next article follows right after, so reading goes on past the cut article.
  b.Inbound("bad",
            "#! rnews " + std::to_string(text.size() - 1) + "\n" + text + next);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // Both articles are relayed: the cut one with its short line, then the next one unharmed.
  EXPECT_EQ(
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"abc", "las"}) +
          RnewsArticle({"Path: mysite!q", "Newsgroups: comp.y"}, {"2"}),
      b.File(kAlphaFile));
  EXPECT_NE(std::string::npos,
            r.out.find("\r\n\r\nERROR in format of file: bad\r\n"));
  EXPECT_NE(std::string::npos,
            b.Log().find(LogRecord("!", "ERROR in format of file: bad")));
}

TEST(PallamarTest, OutputFailuresKeepTheInboundFile) {
  struct Case {
    std::vector<std::string> nodes;
    const char* message;
  } cases[] = {
      {{"BEGIN_NEWSNODES", ">full +/dev/full", "end"},
       "(Err = 61) Error writing output file /dev/full"},
      {{"BEGIN_NEWSNODES", ">gone 234/17", "end"},
       "(Err = 76) Can't open output file nodir\\00EA0011.UUT"},
      // A zone directory is made only when the outbound directory exists.
      {{"BEGIN_NEWSNODES", ">zone 2:250/17", "end"},
       "(Err = 76) Can't open output file nodir.002\\00FA0011.UUT"},
  };
  for (const Case& c : cases) {
    Board b;
    // OUTBOUND points at a directory that is never made.
    b.Config({"OUTBOUND nodir"}, c.nodes,
             {"BEGIN_NEWSGROUPS", "comp.x", "end"});
    const std::string in =
        RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"});
    b.Inbound("n", in);
    const RunResult r = b.Run();
    // Status 6 for an output failure. The run stops, the inbound file is not deleted and no
    // Finished line is printed.
    EXPECT_EQ(6, r.status);
    EXPECT_EQ(kBanner + "\r\nProcessing inbound file: in/n\r\n" +
                  "Newsgroups: comp.x (Len = 37)\r\n\r\n" + c.message + "\r\n" +
                  kEnd,
              r.out);
    EXPECT_EQ(LogRecord("+", "Begin version 0.86") +
                  LogRecord(":", "Processing inbound file: in/n") +
                  LogRecord("!", c.message) + LogRecord("+", "End (6)"),
              b.Log());
    EXPECT_EQ(in, b.File("in/n"));
    // No zone directory is made beside a missing outbound.
    EXPECT_FALSE(b.Has("nodir.002"));
  }
}

TEST(PallamarTest, FailureInsideAnArticleLeavesOtherBatchesParseable) {
  // The body outgrows the write buffers, so /dev/full fails in the middle of
  // the article, after the other downlink's batch has taken part of it.
  Board b;
  b.Config({},
           {"BEGIN_NEWSNODES", ">keep +kept.uut", ">full +/dev/full", "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  // 40000 lines of 20 bytes make a body of about 840000 bytes, large enough to fail partway
  // through.
  std::vector<std::string> body(40000, std::string(20, 'b'));
  const std::string in = RnewsArticle({"Path: p", "Newsgroups: comp.x"}, body);
  b.Inbound("n", in);
  const RunResult r = b.Run();
  EXPECT_EQ(6, r.status);
  EXPECT_EQ(in, b.File("in/n"));
  // The kept batch holds the article's start, filled up to its announced
  // length with line feeds: the next article appended will be read whole.
  const std::string kept = b.File("kept.uut");
  // The first line of the kept batch is its count line.
  const size_t lf = kept.find('\n');
  ASSERT_NE(std::string::npos, lf);
  ASSERT_EQ(0u, kept.rfind("#! rnews ", 0));
  // Index 9 is just past "#! rnews ". The announced count must equal the bytes after the count
  // line, so the batch stays parseable.
  EXPECT_EQ(std::stoul(kept.substr(9, lf - 9)), kept.size() - lf - 1);
  // The padding ends the batch with a line feed.
  EXPECT_EQ('\n', kept.back());
}

// A fatal end leaves no empty batch that the run itself created; a batch
// that was there before stays, empty or not.
TEST(PallamarTest, FatalEndRemovesTheEmptyBatchesItCreated) {
  Board b;
  // A plain file used as a directory makes the open for ">gone" fail.
  WriteFile(b.dir / "notadir", "a file, not a directory");
  // Beta's batch exists and is empty before the run, so it must survive the cleanup.
  WriteFile(b.dir / kBetaFile, "");
  b.Config({},
           {"BEGIN_NEWSNODES", ">alpha 234/17", ">beta 234/18",
            ">gone +notadir/d.uut", "end"},
           {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"}));
  const RunResult r = b.Run();
  EXPECT_EQ(6, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("(Err = 76) Can't open output file notadir/d.uut"));
  // Alpha's empty batch, made by this run, is gone; beta's empty batch stays.
  EXPECT_EQ(std::vector<std::string>{"00EA0012.UUT"}, ListDir(b.dir / "out"));
  EXPECT_TRUE(b.Has("in/n"));
}

// An inbound batch that ends inside an article: every batch that took the
// article is filled up to its announced length, even when filling another
// one fails.
TEST(PallamarTest, PaddingFailureForOneDownlinkPadsTheOthers) {
  Board b;
  // KILLCR reads the CR LF text below; down1 is /dev/full, so filling its batch fails.
  b.Config(
      {"KILLCR"},
      {"BEGIN_NEWSNODES", "@down1 +/dev/full", "@down2 +out/d2.uut", "end"},
      {"BEGIN_NEWSGROUPS", "comp.x", "end"});
  // The inbound count is text.size() counting CRs, more than the LF-only bytes that arrive, so the
  // article ends short of its count.
  std::string text = "Newsgroups: x\r\n\r\n";
  for (int i = 0; i < 70000; ++i) text += "\r\n";
  b.Inbound("n", "#! rnews " + std::to_string(text.size()) + "\n" + text);
  const RunResult r = b.Run();
  EXPECT_EQ(6, r.status);
  const std::string message = "(Err = 61) Error writing output file /dev/full";
  EXPECT_NE(std::string::npos, b.Log().find(LogRecord("!", message)));
  // 70,000 line feeds arrive; the other 70,001 announced are padding.
  const std::string d2 = b.File("out/d2.uut");
  // The relayed article has line feeds alone, and its count line announces what is written: 15
  // header bytes plus 140001 line feeds.
  const std::string head = "#! rnews 140016\nNewsgroups: x\n\n";
  ASSERT_EQ(0u, d2.rfind(head, 0));
  // The file holds exactly the announced bytes after its count line.
  EXPECT_EQ(head.size() + 140001, d2.size());
  // Everything after the header is line feeds, both the ones that arrived and the padding.
  EXPECT_EQ(std::string::npos, d2.find_first_not_of('\n', head.size()));
}

TEST(PallamarTest, NewsgroupBlockBeforeNodes) {
  Board b;
  // The node block is placed after the groups, so the group block opens before any node is known.
  b.Config({}, {},
           {"BEGIN_NEWSGROUPS", "comp.x", "end", "BEGIN_NEWSNODES",
            "alpha 234/17", "end"});
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: comp.x"}, {"b"}));
  const RunResult r = b.Run();
  // Status 4: a configuration error stops the run before any inbound file is touched.
  EXPECT_EQ(4, r.status);
  const std::string message =
      "Config Err-Begin_NewsGroups before NewsNodes specified";
  EXPECT_EQ(kBanner + "\r\n" + message + "\r\n" + kEnd, r.out);
  EXPECT_EQ(LogRecord("+", "Begin version 0.86") + LogRecord("!", message) +
                LogRecord("+", "End (4)"),
            b.Log());
  EXPECT_TRUE(b.Has("in/n"));
}

TEST(PallamarTest, SecondBlocksAddToTheTables) {
  Board b;
  // A second block of each kind adds to the tables already built rather than replacing them.
  b.Config(
      {}, {"BEGIN_NEWSNODES", "alpha 234/17", "end"},
      {"BEGIN_NEWSGROUPS", "comp.x", " alpha", "end", "BEGIN_NEWSNODES",
       "beta 234/18", "end", "BEGIN_NEWSGROUPS", "comp.y", " beta", "end"});
  // The groups are listed without a space after the comma, and each downlink gets its group from a
  // different pair of blocks.
  const std::string in =
      RnewsArticle({"Path: p", "Newsgroups: comp.y,comp.x"}, {"b"});
  b.Inbound("n", in);
  EXPECT_EQ(0, b.Run().status);
  const std::string out =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y,comp.x"}, {"b"});
  EXPECT_EQ(out, b.File(kAlphaFile));
  EXPECT_EQ(out, b.File(kBetaFile));
}

TEST(PallamarTest, LongAndRepeatedGroupNames) {
  // An 80-byte group is matched whole; a group on lines of two blocks goes
  // to the subscribers of both.
  const std::string long_group = "alt." + std::string(72, 'x') + ".end";
  // Beta subscribes only to the first 64 bytes, so it must not get the long group's article.
  const std::string cut_twin = long_group.substr(0, 64);
  Board b;
  b.Config(
      {}, kNodes,
      {"BEGIN_NEWSGROUPS", long_group, " alpha", cut_twin, " beta", "comp.x",
       " alpha", "end", "BEGIN_NEWSGROUPS", "comp.x", " beta", "end"});
  b.Inbound("n", RnewsArticle({"Path: p", "Newsgroups: " + long_group}, {"1"}) +
                     RnewsArticle({"Path: q", "Newsgroups: comp.x"}, {"2"}));
  EXPECT_EQ(0, b.Run().status);
  const std::string first =
      RnewsArticle({"Path: mysite!p", "Newsgroups: " + long_group}, {"1"});
  const std::string second =
      RnewsArticle({"Path: mysite!q", "Newsgroups: comp.x"}, {"2"});
  EXPECT_EQ(first + second, b.File(kAlphaFile));
  // Beta gets only comp.x, which shows that the long group was matched on its whole name.
  EXPECT_EQ(second, b.File(kBetaFile));
}

TEST(PallamarTest, ArticlesNotPassedOnAreReported) {
  // An article with no Path header. It is relayed unchanged, since there is no Path to rewrite.
  const std::string good = RnewsArticle({"Newsgroups: comp.y"}, {"z"});
  // The "crlf" case announces its size less the 4 CRs, which cuts the article when KILLCR is not
  // set.
  const std::string crlf = "Path: p\r\nNewsgroups: comp.y\r\n\r\nbody\r\n";
  const std::string format = "\r\n\r\nERROR in format of file: in\r\n";
  struct {
    const char* what;
    std::string batch;
    std::string relayed;
    std::string console;
    // How many times the format error must be logged.
    int reports;
  } cases[] = {
      {"counts of 0 and less", "#! rnews 0\n\n#! rnews -5\n\n" + good, good,
       format, 2},
      {"CR LF batch counted for LF alone, without KILLCR: cut",
       "#! rnews " + std::to_string(crlf.size() - 4) + "\r\n" + crlf,
       RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"b"}), format,
       1},
      {"batch ending inside an article",
       "#! rnews 500\nPath: p\nNewsgroups: comp.y\n\nbody\n",
       RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"body", ""}),
       format, 1},
  };
  for (const auto& c : cases) {
    Board b;
    b.Config();
    b.Inbound("in", c.batch);
    const RunResult r = b.Run();
    EXPECT_EQ(0, r.status) << c.what;
    EXPECT_EQ(c.relayed, b.Has(kAlphaFile) ? b.File(kAlphaFile) : "") << c.what;
    EXPECT_NE(std::string::npos, r.out.find(c.console)) << c.what;
    const std::string log = b.Log();
    const std::string record = LogRecord("!", "ERROR in format of file: in");
    int reports = 0;
    // Counts every occurrence of the record, starting each search one byte past the last match.
    for (size_t at = log.find(record); at != std::string::npos;
         at = log.find(record, at + 1)) {
      ++reports;
    }
    EXPECT_EQ(c.reports, reports) << c.what;
  }
}

TEST(PallamarTest, KillCrReadsCrLfBatches) {
  Board b;
  // With KILLCR, the CRs are dropped and the count is taken against line feeds alone.
  b.Config({"KILLCR"});
  // Counted for line feeds alone, as written on a DOS machine.
  const std::string text = "Path: p\nNewsgroups: comp.y\n\nbody\n";
  std::string crlf;
  for (char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Both articles are counted as if written with line feeds alone.
  b.Inbound("n", "#! rnews " + std::to_string(text.size()) + "\r\n" + crlf +
                     "#! rnews " + std::to_string(text.size()) + "\r\n" + crlf);
  EXPECT_EQ(0, b.Run().status);
  const std::string out =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"body"});
  EXPECT_EQ(out + out, b.File(kAlphaFile));
}

// Batches written on Windows (CR LF line ends, counted) are relayed with
// line feeds alone and counts that match, also for an article that spans
// many read blocks.
TEST(PallamarTest, CrLfBatchesAreRelayedWithLineFeeds) {
  // Without KILLCR, these batches are counted with their CRs included and still relayed with line
  // feeds alone.
  Board b;
  b.Config({"QUIET"});
  // 40000 lines make an article that spans many read blocks.
  const std::vector<std::string> big(40000, "0123456789 line of a long body");
  b.Inbound("n",
            RnewsArticleCrLf({"Path: p", "Newsgroups: comp.y"},
                             {"first", "", "x\ry"}) +
                RnewsArticleCrLf({"Path: q", "Newsgroups: comp.y"}, big) +
                RnewsArticleCrLf({"Path: r", "Newsgroups: comp.y"}, {"last"}));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kBanner + kEnd, r.out);
  EXPECT_EQ(
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"},
                   {"first", "", "x\ry"}) +
          RnewsArticle({"Path: mysite!q", "Newsgroups: comp.y"}, big) +
          RnewsArticle({"Path: mysite!r", "Newsgroups: comp.y"}, {"last"}),
      b.File(kAlphaFile));
}

// Compressed batches are unpacked and relayed.
TEST(PallamarTest, CompressedBatchesAreRelayed) {
  Board b;
  b.Config({"QUIET"});
  const std::string batch =
      RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"});
  // The batch is packed with the system compress tool, which is how a sender would produce it.
  b.Inbound("n", "#! cunbatch\n" + Filtered({"compress", "-c", "-f"}, batch));
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(kBanner + kEnd, r.out);
  EXPECT_EQ(RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"b"}),
            b.File(kAlphaFile));
  // An unpacked and relayed file is deleted.
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in"));
}

TEST(PallamarTest, WithoutAliasPathPassesUnchanged) {
  Board b;
  // No ALIAS, ADDRESS or group subscribers; the ">" downlink still gets every group.
  WriteFile(b.dir / "Pallamar.Cfg",
            DosLines({"LOGFILE log", "INFILES in/*.*", "OUTBOUND out",
                      "BEGIN_NEWSNODES", ">alpha 234/17", "end",
                      "BEGIN_NEWSGROUPS", "comp.x", "end"}));
  // Even an odd Path with empty elements passes through byte for byte.
  const std::string in =
      RnewsArticle({"Path: !a!!b", "Newsgroups: comp.x"}, {"b"});
  b.Inbound("n", in);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(in, b.File("out/00EA0011.UUT"));
  const std::string warning =
      "No ALIAS in Pallamar.Cfg - Path lines are passed on unchanged";
  // The warning comes after a blank line on the console and is also logged.
  EXPECT_NE(std::string::npos, r.out.find("\r\n\r\n" + warning + "\r\n"));
  EXPECT_NE(std::string::npos, b.Log().find(LogRecord("!", warning)));
}

TEST(PallamarTest, MaxFilesLeavesTheNewestForALaterRun) {
  Board b;
  // Only one inbound file is taken per run.
  b.Config({"MAXFILES 1"});
  const std::string in = RnewsArticle({"Path: p", "Newsgroups: comp.y"}, {"b"});
  // "old" has the earlier mtime, so it is the one processed, and "new" waits.
  b.Inbound("new", in, 1700000900);
  b.Inbound("old", in, 1700000000);
  RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  const std::string left = "1 inbound file left for the next run (MAXFILES 1)";
  // The notice comes straight after the banner, before any file is processed.
  EXPECT_EQ(0u, r.out.find(kBanner + left + "\r\n")) << r.out;
  EXPECT_EQ(LogRecord("+", "Begin version 0.86") + LogRecord("+", left) +
                LogRecord(":", "Processing inbound file: in/old") +
                LogRecord("+", "End (0)"),
            b.Log());
  EXPECT_EQ(std::vector<std::string>{"new"}, ListDir(b.dir / "in"));
  // A second run takes the remaining file and prints no notice, since nothing is left over.
  r = b.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(std::string::npos, r.out.find("left for the next run"));
  EXPECT_EQ(std::vector<std::string>{}, ListDir(b.dir / "in"));
  const std::string out =
      RnewsArticle({"Path: mysite!p", "Newsgroups: comp.y"}, {"b"});
  EXPECT_EQ(out + out, b.File(kAlphaFile));
}

// An article whose header is too large to pass on whole (a Path line of
// 1.5 MB) is reported and passed over; the articles after it are routed.
TEST(PallamarTest, OversizedHeaderIsPassedOver) {
  Board b;
  b.Config({"QUIET"});
  const std::string next =
      RnewsArticle({"Path: a", "Newsgroups: comp.y"}, {"n"});
  // A Path of 1536 * 1024 bytes makes the header too large to pass on.
  b.Inbound("news1", RnewsArticle({"Path: " + std::string(1536 * 1024, 'p'),
                                   "Newsgroups: comp.y"},
                                  {"poison"}) +
                         next);
  const RunResult r = b.Run();
  EXPECT_EQ(0, r.status);
  // The notice prints despite QUIET.
  EXPECT_EQ(
      kBanner + "Oversized article header in news1 - passed over\r\n" + kEnd,
      r.out);
  EXPECT_NE(
      std::string::npos,
      b.Log().find(LogRecord(":", "Not relayed from news1: 1 oversized")));
  EXPECT_EQ(RnewsArticle({"Path: mysite!a", "Newsgroups: comp.y"}, {"n"}),
            b.File(kAlphaFile));
  // The file is deleted, since the article passed over is counted as handled.
  EXPECT_FALSE(b.Has("in/news1"));
}

}  // namespace
}  // namespace testing_support
