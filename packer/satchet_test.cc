// Black-box runs of the built satchet in temporary directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/test_support.h"

namespace testing_support {
namespace {

const char kBanner[] =
    "\r\n\r\n"
    "Satchet batched newsgroup packer for use with Pallamar - Version 0.8 "
    "BETA\r\n"
    "Renames *.UUT files to *.PKU and adds them to outbound mail archives\r\n"
    "Part of the Pallamar FidoNet/Usenet news gateway\r\n"
    "\r\n";

// The .PKU names depend on the clock.
std::string MaskPacked(const std::string& text) {
  static const std::regex packed("[0-9A-F]{8}\\.PKU");
  return std::regex_replace(text, packed, "########.PKU");
}

std::string Record(const std::string& flag, const std::string& message) {
  return MaskedLogRecord("SATCHET", flag, message);
}

// A work area: outbound directory out/, log news.log, and a compressor
// pack.sh that records its arguments one per line in pack.sh.args and
// appends the batch (its last argument) to the archive (the one before).
struct Area {
  TempDir tmp;
  std::string out = tmp / "out";
  std::string log = tmp / "news.log";
  std::string pack = tmp / "pack.sh";

  Area() {
    MakeDirs(out);
    WriteScript(pack,
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; "
                "archive=$batch; batch=$a; done\n"
                "cat \"$batch\" >> \"$archive\"\n");
  }
  std::string Out(const std::string& name) const { return out + "/" + name; }
  RunResult Run(std::vector<std::string> args,
                const std::vector<std::string>& env = {}) const {
    args.push_back("-L" + log);
    return RunBuilt("satchet", args, tmp.path, env);
  }
  // The usual command line: flow files, own address 250/12.
  RunResult Pack(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"-O" + out, "-P" + pack, "-A250/12"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  std::string Log() const { return MaskPacked(MaskLogDates(ReadFile(log))); }
  std::string Args() const { return MaskPacked(ReadFile(pack + ".args")); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const std::string& n : ListDir(out)) names.push_back(MaskPacked(n));
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(SatchetTest, StartupFailures) {
  Area a;
  const std::string nodir = a.tmp / "missing";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-M" + nodir, "-O" + a.out, "-P" + a.pack, "-A250/12"},
       "Bad netmail directory given on command line"},
      {{"-P" + a.pack, "-A250/12"},
       "Outbound directory not given on command line"},
      {{"-O" + a.out, "-P", "-A250/12"},
       "Compression program not given on command line"},
      {{"-O" + a.out, "-P" + a.pack},
       "Net/Node address not given on command line"},
      {{"-O" + a.out, "-P" + a.pack, "-A250"},
       "Invalid Net/Node Address in Command line!"},
      {{"-O" + nodir, "-P" + a.pack, "-A250/12"},
       "Invalid Path given in command line"},
      // -a inside the -P value is not the -A switch.
      {{"-O" + a.out, "-P" + a.pack + "_-a250/12"},
       "Net/Node address not given on command line"},
  };
  for (const Case& c : cases) {
    std::remove(a.log.c_str());
    RunResult r = a.Run(c.args);
    std::string line = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.out, kBanner + c.message + "\r\n\r\n\r\n") << line;
    EXPECT_EQ(a.Log(), Record("+", "Begin version 0.8 BETA") +
                           Record("!", c.message) + Record("+", "End (1)"))
        << line;
  }
}

// Started without arguments, satchet tells how to call it (what --help
// tells) after what is missing.
TEST(SatchetTest, UsageWhenStartedWithoutArguments) {
  TempDir dir;
  const RunResult r = RunBuilt("satchet", {}, dir.path);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      kBanner +
          std::string("Outbound directory not given on command line\r\n") +
          RunBuilt("satchet", {"--help"}, dir.path).out + "\r\n\r\n",
      r.out);
}

// A DOS path on a drive without DOSDRIVE_X: the first failure that concerns
// it is followed by the hint, once; the log that cannot be opened is told of
// at every record.
TEST(SatchetTest, UnmappedDriveIsHintedOnce) {
  TempDir dir;
  const RunResult r = RunBuilt(
      "satchet",
      {"-OC:\\FIDO\\OUT", "-P/bin/true", "-A250/17", "-LC:\\GATE\\GATE.LOG"},
      dir.path, {"DOSDRIVE_C="});
  const std::string no_log =
      "Error while attempting to open log file C:\\GATE\\GATE.LOG\r\n";
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(kBanner + no_log +
                "(drive C: is not mapped: set DOSDRIVE_C to the directory "
                "that stands for C:)\r\n" +
                "Invalid Path given in command line\r\n" + no_log + "\r\n\r\n" +
                no_log,
            r.out);
}

TEST(SatchetTest, BadMonthStringLeavesNoLog) {
  Area a;
  WriteFile(a.Out("00FA0005.UUT"), "x");
  RunResult r = a.Pack({"-SJanFeb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\r\nInvalid length for -s parameter (month string) - "
                       "must be 36 characters!\r\n\r\n");
  EXPECT_FALSE(Exists(a.log));
  EXPECT_TRUE(Exists(a.Out("00FA0005.UUT")));
}

TEST(SatchetTest, NothingToPack) {
  Area a;
  WriteFile(a.Out("00FA0005.MSG"), "not a batch");
  RunResult r = a.Pack();
  EXPECT_EQ(r.status, 0);
  const std::string msg = "Nothing to pack in " + a.out + "/";
  EXPECT_EQ(r.out, kBanner + msg + "\r\n\r\n\r\n");
  EXPECT_EQ(a.Log(), Record("+", "Begin version 0.8 BETA") + Record("#", msg) +
                         Record("+", "End (0)"));
}

// Too short, holding wildcards that would make the flow-file search find
// another node's flow file, or holding other bytes than hexadecimal digits
// that would name the flow file after something else than the node.
TEST(SatchetTest, MisshapenBatchNamesAreLeftAlone) {
  for (const std::string name : {"A.UUT", "??????05.UUT", "00FB*005.UUT",
                                 "-0FB0005.UUT", "00FB 005.UUT"}) {
    Area a;
    WriteFile(a.Out(name), "x");
    WriteFile(a.Out("00FB0005.flo"), "~other\r\n");
    RunResult r = a.Pack();
    EXPECT_EQ(r.status, 0) << name;
    const std::string skip = "Not a batch file name: " + name + "... skipping!";
    EXPECT_EQ(r.out,
              std::string(kBanner) + skip + "\r\n\r\nFinished!\r\n\r\n\r\n")
        << name;
    EXPECT_EQ(a.Log(), Record("+", "Begin version 0.8 BETA") +
                           Record("!", skip) + Record("+", "End (0)"))
        << name;
    std::vector<std::string> left = {"00FB0005.flo", name};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(a.Listing(), left) << name;
    EXPECT_EQ(ReadFile(a.Out("00FB0005.flo")), "~other\r\n") << name;
  }
}

// One batch packed and attached by a new flow file: console, log, the
// compressor's arguments and the files, all to the byte.
TEST(SatchetTest, PacksOneBatch) {
  Area a;
  WriteFile(a.Out("00FA0005.UUT"), "#! rnews 3\nabc");
  RunResult r = a.Run({"-o" + a.out, "/P" + a.pack + "_-j_q", "-a250/12"});
  EXPECT_EQ(r.status, 0);
  const std::string archive = a.out + "/00000007.MO0";
  const std::string renaming = "Renaming 00FA0005.UUT to ########.PKU";
  const std::string add = "Add ########.PKU to " + archive;
  EXPECT_EQ(MaskPacked(r.out), kBanner + renaming + "\r\n" + add +
                                   "\r\n\r\n\r\n\r\n\r\nFinished!\r\n\r\n\r\n");
  EXPECT_EQ(a.Log(), Record("+", "Begin version 0.8 BETA") +
                         Record("+", renaming) + Record("+", add) +
                         Record("+", "End (0)"));
  EXPECT_EQ(a.Args(), "-j\nq\n" + archive + "\n" + a.out + "/########.PKU\n");
  EXPECT_EQ(a.Listing(), (std::vector<std::string>{
                             "########.PKU", "00000007.MO0", "00FA0005.flo"}));
  EXPECT_EQ(ReadFile(archive), "#! rnews 3\nabc");
  // A Linux path keeps its case in the flow file.
  EXPECT_EQ(ReadFile(a.Out("00FA0005.flo")), "#" + archive + "\r\n");
}

TEST(SatchetTest, ArchiveChoice) {
  struct Existing {
    std::string name;
    size_t size;
  };
  struct Case {
    std::string own;
    std::string batch;
    std::vector<Existing> existing;
    std::string archive;               // the one handed to the compressor
    std::vector<std::string> listing;  // afterwards, without flow files
  };
  const Case cases[] = {
      {"250/12", "00FA0005.UUT", {}, "00000007.MO0", {"00000007.MO0"}},
      {"250/12", "00FB000C.UUT", {}, "FFFF0000.MO0", {"FFFF0000.MO0"}},
      {"2:250/12", "00020005.UUT", {}, "00000007.MO0", {"00000007.MO0"}},
      {"250/12",
       "00FA0005.UUT",
       {{"00000007.MO0", 0}, {"00000007.MO1", 0}},
       "00000007.MO2",
       {"00000007.MO2"}},
      {"250/12",
       "00FA0005.UUT",
       {{"00000007.TU3", 0}, {"00000007.MO5", 1200}},
       "00000007.MO5",
       {"00000007.MO5"}},
      {"250/12",
       "00FA0005.UUT",
       {{"00000007.SU9", 0}},
       "00000007.MO0",
       {"00000007.MO0"}},
      {"250/12",
       "00FA0005.UUT",
       {{"00000007.ZZ1", 0}, {"00000007.MOX", 0}},
       "00000007.MO0",
       {"00000007.MO0", "00000007.MOX", "00000007.ZZ1"}},
      // Of several waiting archives, the last one listed is taken.
      {"250/12",
       "00FA0005.UUT",
       {{"00000007.FR1", 10}, {"00000007.WE2", 10}, {"00000007.MO3", 0}},
       "00000007.WE2",
       {"00000007.FR1", "00000007.WE2"}},
  };
  for (const Case& c : cases) {
    Area a;
    WriteFile(a.Out(c.batch), "batch");
    for (const Existing& e : c.existing) {
      WriteFile(a.Out(e.name), std::string(e.size, 'z'));
    }
    RunResult r = a.Run({"-O" + a.out, "-P" + a.pack, "-A" + c.own});
    EXPECT_EQ(r.status, 0) << c.batch << " " << c.archive;
    EXPECT_EQ(a.Args(), a.Out(c.archive) + "\n" + a.out + "/########.PKU\n")
        << c.archive;
    std::vector<std::string> listing;
    for (const std::string& n : a.Listing()) {
      if (n.find(".PKU") == std::string::npos &&
          n.find(".flo") == std::string::npos) {
        listing.push_back(n);
      }
    }
    EXPECT_EQ(listing, c.listing) << c.archive;
  }
}

TEST(SatchetTest, FailingCompressorRestoresTheBatch) {
  struct Case {
    std::string program;  // relative to the work area
    std::string message;
  };
  const Case cases[] = {
      {"fail.sh", "Compression program returned error 1"},
      {"nonexistent", "Error-254 in calling compressor"},
  };
  for (const Case& c : cases) {
    Area a;
    WriteScript(a.tmp / "fail.sh", "exit 1\n");
    WriteFile(a.Out("00FA0005.UUT"), "one");
    WriteFile(a.Out("00FA0006.UUT"), "two");
    RunResult r = a.Run({"-O" + a.out, "-P" + (a.tmp / c.program), "-A250/12"});
    EXPECT_EQ(r.status, 3) << c.program;
    const std::string renaming = "Renaming 00FA0005.UUT to ########.PKU";
    const std::string add = "Add ########.PKU to " + a.out + "/00000007.MO0";
    const std::string back = "Renaming ########.PKU to 00FA0005.UUT";
    EXPECT_EQ(MaskPacked(r.out), kBanner + renaming + "\r\n" + add +
                                     "\r\n\r\n" + c.message + "\r\n" + back +
                                     "\r\n\r\n\r\n")
        << c.program;
    EXPECT_EQ(a.Log(), Record("+", "Begin version 0.8 BETA") +
                           Record("+", renaming) + Record("+", add) +
                           Record("!", c.message) + Record("!", back) +
                           Record("+", "End (3)"))
        << c.program;
    // Both batches wait for the next run under their old names.
    EXPECT_EQ(a.Listing(),
              (std::vector<std::string>{"00FA0005.UUT", "00FA0006.UUT"}))
        << c.program;
    EXPECT_EQ(ReadFile(a.Out("00FA0005.UUT")), "one");
  }
}

// A batch that cannot be renamed (another program took it away while the
// one before it was packed) is skipped, logged, and the run ends with exit
// code 4; the batches after it are packed.
TEST(SatchetTest, BatchThatCannotBeRenamedIsLoggedWithExitCode4) {
  Area a;
  WriteScript(a.tmp / "take.sh", "rm -f \"" + a.Out("00FA0006.UUT") + "\"\n" +
                                     "cat \"$2\" >> \"$1\"\n");
  WriteFile(a.Out("00FA0005.UUT"), "one");
  WriteFile(a.Out("00FA0006.UUT"), "two");
  WriteFile(a.Out("00FA0007.UUT"), "three");
  RunResult r = a.Run({"-O" + a.out, "-P" + (a.tmp / "take.sh"), "-A250/12"});
  EXPECT_EQ(r.status, 4);
  const std::string skipped = "Unable to rename file... skipping!";
  EXPECT_NE(MaskPacked(r.out).find(
                "Renaming 00FA0006.UUT to ########.PKU\r\n" + skipped +
                "\r\nRenaming 00FA0007.UUT to ########.PKU\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(a.Log().find(Record("+", "Renaming 00FA0006.UUT to ########.PKU") +
                         Record("!", skipped)),
            std::string::npos)
      << a.Log();
  EXPECT_NE(a.Log().find(Record("+", "End (4)")), std::string::npos);
  EXPECT_EQ(ReadFile(a.Out("00000007.MO0")), "one");
  EXPECT_EQ(ReadFile(a.Out("00000005.MO0")), "three");
}

TEST(SatchetTest, FlowFiles) {
  struct Flow {
    std::string name;
    std::string text;  // "@" stands for the archive path
  };
  struct Case {
    std::string what;
    std::vector<Flow> before;
    std::vector<Flow> after;
  };
  const Case cases[] = {
      {"created", {}, {{"00FA0005.flo", "#@\r\n"}}},
      {"appended to another entry",
       {{"00FA0005.flo", "^C:\\OTHER.PKT\r\n"}},
       {{"00FA0005.flo", "^C:\\OTHER.PKT\r\n#@\r\n"}}},
      {"listed in other case with spaces",
       {{"00FA0005.flo", "~x\n   #@   \n"}},
       {{"00FA0005.flo", "~x\n   #@   \n"}}},
      {"the last of several",
       {{"00FA0005.flo", "~a\r\n"}, {"00FA0005.hlo", "~b\r\n"}},
       {{"00FA0005.flo", "~a\r\n"}, {"00FA0005.hlo", "~b\r\n#@\r\n"}}},
      {"listed in the first of several",
       {{"00FA0005.clo", "#@\r\n"}, {"00FA0005.flo", "~a\r\n"}},
       {{"00FA0005.clo", "#@\r\n"}, {"00FA0005.flo", "~a\r\n"}}},
  };
  for (const Case& c : cases) {
    Area a;
    const std::string archive = a.Out("00000007.MO0");
    auto expand = [&](const std::string& text, bool shout) {
      std::string path = archive;
      if (shout) {
        for (char& ch : path) ch = static_cast<char>(toupper(ch));
      }
      return std::regex_replace(text, std::regex("@"), path);
    };
    for (const Flow& f : c.before) {
      WriteFile(a.Out(f.name),
                expand(f.text, c.what.find("case") != std::string::npos));
    }
    WriteFile(a.Out("00FA0005.UUT"), "batch");
    RunResult r = a.Pack();
    EXPECT_EQ(r.status, 0) << c.what;
    for (const Flow& f : c.after) {
      EXPECT_EQ(ReadFile(a.Out(f.name)),
                expand(f.text, c.what.find("case") != std::string::npos))
          << c.what << ": " << f.name;
    }
  }
}

// A name with backslashes, joined to the outbound directory, would name a
// file elsewhere on a Linux file system; such names are not ours.
TEST(SatchetTest, NamesHoldingSeparatorsAreNotOurs) {
  Area a;
  // Through the subdirectory q (or 00FA0005), "..\\.." leads above out/.
  MakeDirs(a.Out("q"));
  MakeDirs(a.Out("00FA0005"));
  WriteFile(a.Out("q\\..\\..\\.UUT"), "decoy");
  WriteFile(a.tmp / ".UUT", "outside");
  WriteFile(a.Out("00FA0005\\..\\..\\x.flo"), "decoy");
  WriteFile(a.tmp / "x.flo", "outside\r\n");
  RunResult r = a.Pack();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + "Nothing to pack in " + a.out +
                       "/\r\n\r\n\r\n");
  EXPECT_EQ(ReadFile(a.tmp / ".UUT"), "outside");

  WriteFile(a.Out("00FA0005.UUT"), "batch");
  r = a.Pack();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(a.tmp / "x.flo"), "outside\r\n");
  EXPECT_EQ(ReadFile(a.Out("00FA0005.flo")),
            "#" + a.Out("00000007.MO0") + "\r\n");
  EXPECT_EQ(ReadFile(a.Out("q\\..\\..\\.UUT")), "decoy");
}

// Two batches for one node in one run share the archive and one entry.
TEST(SatchetTest, TwoBatchesForOneNode) {
  Area a;
  WriteFile(a.Out("00FA0005.UU1"), "first\n");
  WriteFile(a.Out("00FA0005.UU2"), "second\n");
  RunResult r = a.Pack({"-F*.UU?"});
  EXPECT_EQ(r.status, 0);
  const std::string archive = a.Out("00000007.MO0");
  EXPECT_EQ(ReadFile(archive), "first\nsecond\n");
  EXPECT_EQ(ReadFile(a.Out("00FA0005.flo")), "#" + archive + "\r\n");
  std::vector<std::string> names = ListDir(a.out);
  EXPECT_EQ(names.size(), 4u);  // two distinct .PKU names, archive, flow
}

// A node whose busy flag a mailer holds is left for the next run; a stale
// flag is taken over; every node packed is flagged while the compressor
// runs, and the flag is gone afterwards.
TEST(SatchetTest, BusyFlags) {
  Area a;
  WriteScript(a.pack,
              "ls \"$(dirname \"$1\")\" | grep -i bsy | tr '\\n' ' ' >> "
              "\"$0.seen\"\necho >> \"$0.seen\"\ncat \"$2\" >> \"$1\"\n");
  WriteFile(a.Out("00FA0005.BSY"), "");
  WriteFile(a.Out("00fa0006.bsy"), "");
  testing_support::SetMTime(a.Out("00fa0006.bsy"), time(nullptr) - 13 * 3600);
  WriteFile(a.Out("00FA0005.UUT"), "five");
  WriteFile(a.Out("00FA0006.UUT"), "six");
  WriteFile(a.Out("00FA0007.UUT"), "seven");
  RunResult r = a.Pack();
  EXPECT_EQ(r.status, 0);
  const std::string busy =
      "Node busy (" + a.out + "/00fa0005.bsy), 00FA0005.UUT left for next run";
  const std::string stale = "Stale busy flag " + a.out +
                            "/00fa0006.bsy (over 12 hours old) taken over";
  EXPECT_EQ(a.Log(),
            Record("+", "Begin version 0.8 BETA") + Record("+", busy) +
                Record("!", stale) +
                Record("+", "Renaming 00FA0006.UUT to ########.PKU") +
                Record("+", "Add ########.PKU to " + a.out + "/00000006.MO0") +
                Record("+", "Renaming 00FA0007.UUT to ########.PKU") +
                Record("+", "Add ########.PKU to " + a.out + "/00000005.MO0") +
                Record("+", "End (0)"));
  EXPECT_EQ(MaskPacked(r.out).find(kBanner + busy + "\r\n" + stale + "\r\n"),
            0u);
  EXPECT_EQ(ReadFile(a.pack + ".seen"),
            "00FA0005.BSY 00fa0006.bsy \n00FA0005.BSY 00fa0007.bsy \n");
  EXPECT_EQ(a.Listing(), (std::vector<std::string>{
                             "########.PKU", "########.PKU", "00000005.MO0",
                             "00000006.MO0", "00FA0005.BSY", "00FA0005.UUT",
                             "00FA0006.flo", "00FA0007.flo"}));
  EXPECT_EQ(ReadFile(a.Out("00FA0005.UUT")), "five");
}

// The 190-byte file-attach message, byte by byte apart from its date.
std::string ExpectedAttach(const std::string& subject) {
  std::string h;
  auto text = [&](const std::string& v, size_t width) {
    std::string f = v.substr(0, width);
    f.resize(width, '\0');
    h += f;
  };
  auto word = [&](int v) {
    h += static_cast<char>(v & 0xFF);
    h += static_cast<char>((v >> 8) & 0xFF);
  };
  text("Satchet", 36);
  text("Sysop", 36);
  text(subject, 72);
  h += std::string(20, '?');            // date
  word(0);                              // times_read
  word(5);                              // dest_node
  word(12);                             // orig_node
  word(0);                              // cost
  word(250);                            // orig_net
  word(250);                            // dest_net
  for (int i = 0; i < 5; ++i) word(0);  // zones, points, reply_to
  word(0x0191);                         // attribute
  word(0);                              // next_reply
  return h;
}

TEST(SatchetTest, FileAttachMessages) {
  struct Case {
    int existing;  // messages 1..existing in the netmail directory
    std::string expected;
  };
  // The new message gets the lower-case name a Linux tosser looks for; the
  // numbering counts names in either case.
  const Case cases[] = {{0, "1.msg"}, {17, "18.msg"}};
  const std::string months = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  for (const Case& c : cases) {
    Area a;
    const std::string net = a.tmp / "netmail";
    MakeDirs(net);
    for (int i = 1; i <= c.existing; ++i) {
      WriteFile(net + "/" + std::to_string(i) + (i % 2 ? ".MSG" : ".msg"),
                "old");
    }
    WriteFile(a.Out("00FA0005.UUT"), "batch");
    RunResult r = a.Pack({"-M" + net, "-S" + months});
    EXPECT_EQ(r.status, 0) << c.expected;
    std::string msg = ReadFile(net + "/" + c.expected);
    ASSERT_EQ(msg.size(), 190u) << c.expected;
    std::string date = msg.substr(144, 20);
    EXPECT_TRUE(std::regex_match(date.substr(0, 18),
                                 std::regex("[0-9]{2} [A-Z]{3} [0-9]{2} "
                                            "[0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << date;
    EXPECT_EQ(date.substr(18), std::string("\0 ", 2));
    msg.replace(144, 20, std::string(20, '?'));
    EXPECT_EQ(msg, ExpectedAttach(a.Out("00000007.MO0"))) << c.expected;
    EXPECT_EQ(ListDir(net).size(), static_cast<size_t>(c.existing + 1));
    EXPECT_FALSE(Exists(a.Out("00FA0005.flo")));
  }
}

// DOS paths through a mapped drive: the flow entry and the attach subject
// name the archive by its host path, in the letter case on disk, for the
// Linux mailer that reads them; console and log keep the path as written.
TEST(SatchetTest, DosPaths) {
  Area a;
  MakeDirs(a.tmp / "OutBound");
  MakeDirs(a.tmp / "NETMAIL");
  const std::vector<std::string> env = {"DOSDRIVE_C=" + a.tmp.path};
  const std::string out = a.tmp / "OutBound";
  const std::string archive = out + "/00000007.MO0";
  WriteFile(out + "/00FA0005.UUT", "batch");
  RunResult r = a.Run({"-OC:\\OUTBOUND", "-P" + a.pack, "-A250/12"}, env);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(out + "/00FA0005.flo"), "#" + archive + "\r\n");
  EXPECT_EQ(ReadFile(archive), "batch");
  EXPECT_NE(MaskPacked(r.out).find("Add ########.PKU to "
                                   "C:\\OUTBOUND\\00000007.MO0\r\n"),
            std::string::npos);
  EXPECT_NE(a.Log().find("Add ########.PKU to C:\\OUTBOUND\\00000007.MO0"),
            std::string::npos);

  // An entry naming the archive in DOS form (as earlier versions wrote it)
  // already lists it.
  WriteFile(out + "/00FA0005.flo", " #c:\\outbound\\00000007.mo0\r\n");
  WriteFile(out + "/00FA0005.UUT", "more");
  r = a.Run({"-Oc:\\outbound", "-P" + a.pack, "-A250/12"}, env);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(out + "/00FA0005.flo"),
            " #c:\\outbound\\00000007.mo0\r\n");
  EXPECT_EQ(ReadFile(archive), "batchmore");

  WriteFile(out + "/00FA0005.UUT", "again");
  r = a.Run({"-Oc:\\outbound", "-MC:\\netmail", "-P" + a.pack, "-A250/12"},
            env);
  EXPECT_EQ(r.status, 0);
  std::string msg = ReadFile(a.tmp / "NETMAIL/1.msg");
  ASSERT_EQ(msg.size(), 190u);
  msg.replace(144, 20, std::string(20, '?'));
  EXPECT_EQ(msg, ExpectedAttach(archive));
}

// Real compressors: two batches for one node go into one archive, and
// extracted from it they come back to the byte under their .PKU names.
TEST(SatchetTest, RealCompressors) {
  struct Case {
    std::string program;    // -P value
    std::string extractor;  // run in an empty directory, archive appended
  };
  const Case cases[] = {
      {"/usr/bin/zip_-jq", "unzip -q "},
      {"/usr/bin/arc_a", "arc x "},
  };
  const std::string first = "#! rnews 5\nhello";
  const std::string second(70000, '\x9c');
  for (const Case& c : cases) {
    std::string tool = c.program.substr(0, c.program.find('_'));
    if (!Exists(tool)) GTEST_SKIP() << tool << " is not installed";
    Area a;
    WriteFile(a.Out("00FA0005.UU1"), first);
    WriteFile(a.Out("00FA0005.UU2"), second);
    RunResult r =
        a.Run({"-O" + a.out, "-P" + c.program, "-A250/12", "-F*.UU?"});
    EXPECT_EQ(r.status, 0) << c.program;
    std::vector<std::string> packed;
    for (const std::string& n : ListDir(a.out)) {
      if (n.size() == 12 && n.substr(8) == ".PKU") packed.push_back(n);
    }
    ASSERT_EQ(packed.size(), 2u) << c.program;
    const std::string ex = a.tmp / "extracted";
    MakeDirs(ex);
    std::string cmd = "cd " + ex + " && " + c.extractor +
                      a.Out("00000007.MO0") + " > /dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::vector<std::string> contents;
    for (const std::string& n : packed)
      contents.push_back(ReadFile(ex + "/" + n));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{first, second})) << c.program;
    EXPECT_EQ(ListDir(ex).size(), 2u) << c.program;
    EXPECT_EQ(ReadFile(a.Out("00FA0005.flo")),
              "#" + a.Out("00000007.MO0") + "\r\n");
  }
}

}  // namespace

// Attach failures are reported and logged, and end the run with exit code 5;
// the other batches are still packed.
TEST(SatchetTest, AttachFailures) {
  struct Case {
    std::string what;
    bool netmail;
    std::string message;
  };
  const Case cases[] = {
      // A directory where the flow file should be.
      {"flow", false, "Unable to add packet to .FLO file"},
      // No message number left above 32767.MSG.
      {"netmail", true, "Unable to create file attach message!"},
  };
  for (const Case& c : cases) {
    Area a;
    const std::string net = a.tmp / "netmail";
    MakeDirs(net);
    WriteFile(net + "/32767.MSG", "last");
    MakeDirs(a.Out("00FA0005.flo"));
    WriteFile(a.Out("00FA0005.UUT"), "batch");
    std::vector<std::string> extra;
    if (c.netmail) extra.push_back("-M" + net);
    RunResult r = a.Pack(extra);
    EXPECT_EQ(r.status, 5) << c.what;
    EXPECT_NE(r.out.find("\r\n\r\n\r\n" + c.message + "\r\n\r\nFinished!"),
              std::string::npos)
        << c.what << ": " << r.out;
    EXPECT_NE(a.Log().find(Record("!", c.message) + Record("+", "End (5)")),
              std::string::npos)
        << c.what << ": " << a.Log();
    EXPECT_EQ(ListDir(net), std::vector<std::string>{"32767.MSG"}) << c.what;
    EXPECT_EQ(ReadFile(a.Out("00000007.MO0")), "batch") << c.what;
  }
}

}  // namespace testing_support
