/*
 * Tests the stored-message code on files in temporary directories: the exact header bytes, the
 * reading of odd file names as numbers, the high-water mark on missing, short and full first
 * messages, and the create-then-number path for new messages. Several tests run twice through
 * NamedFilesOnly, once with unnamed files allowed and once forced onto hidden temporary names.
 * Failures are injected through a host fault hook that returns an error number for chosen
 * operations. The failure tests check that no empty or partial file is left in the area.
 */
#include "common/stored_message.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace gw {
namespace {

using testing_support::ListDir;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A fixed local time, so the generated date field is the same on every run.
const host::LocalTime kNow = {2026, 12, 12, 16, 58, 46, 0, 6};
// Three letters per month, run together; passed as month_string.
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
const char kProgram[] = "Pallamar Quellin";
const char kIdentification[] = "Pallamar Quellin MS-DOS v0.83";

// Pads with NULs to width n; n must be at least s.size().
std::string Padded(const std::string& s, size_t n) {
  return s + std::string(n - s.size(), '\0');
}

// Low byte, then high byte, as header words are stored: -3 gives FD FF through the masks.
std::string Le(int v) {
  return std::string{static_cast<char>(v & 0xFF),
                     static_cast<char>((v >> 8) & 0xFF)};
}

// The address words of the article whose tossing creates the mark.
StoredMessageHeader Addresses() {
  StoredMessageHeader h;
  h.dest_node = 12;
  h.orig_node = 13;
  h.orig_net = 250;
  h.dest_net = 251;
  h.dest_zone = 2;
  h.orig_zone = 3;
  h.dest_point = 4;
  h.orig_point = 5;
  return h;
}

// 1.MSG as the tosser writes it with Addresses() on 12 Dec 2026, 16:58:46.
std::string ExpectedHighWaterMark() {
  // Built without the encoder. The subject is the 44-character program name and suffix, then NULs.
  // The words follow in header order: times_read 0, nodes 12 and 13, cost 0, nets 250 and 251,
  // zones 2 and 3, points 4 and 5, reply_to 1, attribute 8 and next_reply 1.
  return Padded(kProgram, 36) + Padded(kProgram, 36) +
         Padded("Pallamar Quellin High Water Mark Stored Here", 72) +
         std::string("12 Dec 26 16:58:46\0 ", 20) + Le(0) + Le(12) + Le(13) +
         Le(0) + Le(250) + Le(251) + Le(2) + Le(3) + Le(4) + Le(5) + Le(1) +
         Le(8) + Le(1) +
         "Please ignore this message - it contains the High Water Mark "
         "created by\rPallamar Quellin MS-DOS v0.83\r\r";
}

// Every call uses the same program, identification, months and time, so its output can be compared
// with ExpectedHighWaterMark.
HighWaterMarkResult Ensure(const std::string& dir, int* err) {
  return EnsureHighWaterMark(dir, Addresses(), kProgram, kIdentification,
                             kMonths, kNow, err);
}

TEST(StoredMessageHeaderTest, EncodesFieldByField) {
  StoredMessageHeader h;
  SetField(&h.from_name, "John Doe");
  SetField(&h.to_name, std::string(40, 'T'));  // cut to 36, no NUL
  FillField(&h.subject, ' ');
  FillField(&h.date_time, ' ');
  h.times_read = 1;
  h.dest_node = 2;
  h.orig_node = -3;
  h.cost = 0x1234;
  h.orig_net = 5;
  h.dest_net = 6;
  h.dest_zone = 7;
  h.orig_zone = 8;
  h.dest_point = 9;
  h.orig_point = 10;
  h.reply_to = 32767;
  h.attribute = kAttrSent | kAttrLocal;
  h.next_reply = -32768;
  const std::string expected = Padded("John Doe", 36) + std::string(36, 'T') +
                               std::string(72, ' ') + std::string(20, ' ') +
                               Le(1) + Le(2) + Le(-3) + Le(0x1234) + Le(5) +
                               Le(6) + Le(7) + Le(8) + Le(9) + Le(10) +
                               Le(32767) + Le(0x108) + Le(-32768);

  // A byte already in the string checks that EncodeTo appends after existing content.
  std::string bytes = "x";
  h.EncodeTo(&bytes);
  ASSERT_EQ(1 + StoredMessageHeader::kEncodedLength, bytes.size());
  EXPECT_EQ(expected, bytes.substr(1));

  StoredMessageHeader back;
  // Text after the 190 header bytes is ignored by decoding.
  ASSERT_TRUE(back.DecodeFrom(expected + "text\r"));
  std::string again;
  back.EncodeTo(&again);
  EXPECT_EQ(expected, again);
  EXPECT_EQ("John Doe", FieldText(back.from_name));
  // to_name holds no NUL, so FieldText returns all 36 bytes.
  EXPECT_EQ(std::string(36, 'T'), FieldText(back.to_name));
  EXPECT_EQ(-3, back.orig_node);
  EXPECT_EQ(-32768, back.next_reply);
  // 189 bytes is one short, so decoding fails.
  EXPECT_FALSE(back.DecodeFrom(expected.substr(0, 189)));
}

TEST(FindHighestMessageTest, Names) {
  constexpr ListResult kListed = ListResult::kListed;
  constexpr ListResult kNothing = ListResult::kNothingFound;
  // In the cases, leading zeros are read as a number, names not ending ".msg" in any case are not
  // matched, and directories are not counted. ".40.MSG" is not listed at all, so nothing is found.
  struct {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    int highest;
    ListResult result;
  } cases[] = {
      {{}, {}, 0, kNothing},
      {{"7.MSG", "0012.MSG"}, {}, 12, kListed},
      {{"README.MSG"}, {}, 0, kListed},
      {{"15A.MSG"}, {}, 15, kListed},
      {{"3.msg", "99.TXT", "1.MSG"}, {}, 3, kListed},
      {{"7.MSG", "12.msg", "9.Msg"}, {}, 12, kListed},
      {{"19.MSG"}, {"20.MSG"}, 19, kListed},
      {{".40.MSG"}, {}, 0, kNothing},
      // Names above the highest message number mark the area as full
      // instead of wrapping round to a low or negative number.
      {{"5.MSG", "32768.MSG"}, {}, 32767, kListed},
      {{"5.MSG", "65538.MSG"}, {}, 32767, kListed},
      {{"5.MSG", "99999999999.MSG"}, {}, 32767, kListed},
      {{"3.MSG", "-4.MSG", "+7.MSG"}, {}, 7, kListed},
  };
  for (const auto& c : cases) {
    TempDir t;
    for (const auto& f : c.files) WriteFile(t / f, "x");
    for (const auto& d : c.dirs) MakeDirs(t / d);
    // Starts at -1 so the test sees that the value is written.
    int highest = -1;
    EXPECT_EQ(c.result, FindHighestMessage(t.path + "/", &highest))
        << c.files.size() << " files, first "
        << (c.files.empty() ? "" : c.files[0]);
    EXPECT_EQ(c.highest, highest) << (c.files.empty() ? "" : c.files[0]);
  }
  TempDir t;
  int highest = -1;
  // A missing directory reports kNoDirectory and still sets highest to 0.
  EXPECT_EQ(ListResult::kNoDirectory,
            FindHighestMessage(t / "missing/", &highest));
  EXPECT_EQ(0, highest);
}

// For a test's life, messages are made as on a file system without files
// that have no name: under temporary names.
struct NamedFilesOnly {
  // true forbids unnamed files; the destructor allows them again so later tests are unaffected.
  explicit NamedFilesOnly(bool on) { host::internal::AllowUnnamedFiles(!on); }
  ~NamedFilesOnly() { host::internal::AllowUnnamedFiles(true); }
};

// Writes `text` into a new message of `dir` that is to get `first`.
CreateResult NewMessageWith(const std::string& dir, int first, int lowest,
                            const std::string& text, int* number) {
  NewMessage m;
  int err = 0;
  CreateResult r = CreateMessage(dir, first, lowest, &m, &err);
  if (r == CreateResult::kCreated) {
    EXPECT_TRUE(host::Write(&m.file, text, &err));
    r = FinishMessage(&m, &err);
  }
  *number = m.number;
  return r;
}

TEST(StoredMessageTest, EmptyEchoArea) {
  for (bool named : {false, true}) {
    NamedFilesOnly mode(named);
    TempDir t;
    const std::string dir = t.path + "/";
    int highest = -1;
    // Nothing is found and highest becomes 0; lowest 2 below then lifts the first number from 1 to
    // 2.
    EXPECT_EQ(ListResult::kNothingFound, FindHighestMessage(dir, &highest));
    int err = 0;
    EXPECT_EQ(HighWaterMarkResult::kWritten, Ensure(dir, &err));
    EXPECT_EQ(ExpectedHighWaterMark(), ReadFile(t / "1.msg"));

    NewMessage m;
    ASSERT_EQ(CreateResult::kCreated,
              CreateMessage(dir, highest + 1, 2, &m, &err));
    EXPECT_EQ(2, m.number);
    StoredMessageHeader h;
    SetField(&h.from_name, "A");
    ASSERT_TRUE(WriteHeader(&m.file, h, &err));
    ASSERT_TRUE(host::Write(&m.file, "Hello\r", &err));
    // Not visible under its number, nor to the numbering, while unfinished:
    // without a name, or under a hidden temporary one.
    const std::vector<std::string> writing = ListDir(t.path, true);
    // With temporary names the listing holds the hidden file, sorted before "1.msg"; an unnamed
    // file does not show at all.
    ASSERT_EQ(named ? 2u : 1u, writing.size());
    if (named) {
      EXPECT_TRUE(writing[0].starts_with(".msg-") &&
                  writing[0].ends_with(".tmp"))
          << writing[0];
    }
    EXPECT_EQ("1.msg", writing.back());
    // The numbering still sees only 1 while message 2 is being written.
    EXPECT_EQ(ListResult::kListed, FindHighestMessage(dir, &highest));
    EXPECT_EQ(1, highest);
    ASSERT_EQ(CreateResult::kCreated, FinishMessage(&m, &err));
    EXPECT_EQ(2, m.number);
    EXPECT_FALSE(host::IsOpen(m.file));
    // 190 header bytes plus the six bytes of "Hello\r" make 196.
    EXPECT_EQ(196u, ReadFile(t / "2.msg").size());
    // New message files get the lower-case names the tossers of this host
    // look for.
    EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}),
              ListDir(t.path, true));

    // The next run finds the area as it was left.
    EXPECT_EQ(ListResult::kListed, FindHighestMessage(dir, &highest));
    EXPECT_EQ(2, highest);
    // 1.msg now holds more than 190 bytes, so it is kept.
    EXPECT_EQ(HighWaterMarkResult::kKept, Ensure(dir, &err));
  }
}

TEST(StoredMessageTest, EmptyNetmailAreaThroughADrive) {
  TempDir t;
  MakeDirs(t / "Fido/Netmail");
  // The test relies on DOSDRIVE_C mapping drive C onto the temporary directory and on the
  // upper-case path reaching the mixed-case directories.
  setenv("DOSDRIVE_C", t.path.c_str(), 1);
  const std::string dir = "C:\\FIDO\\NETMAIL\\";
  int highest = -1;
  EXPECT_EQ(ListResult::kNothingFound, FindHighestMessage(dir, &highest));
  int number = 0;
  ASSERT_EQ(CreateResult::kCreated,
            NewMessageWith(dir, highest + 1, 1, "mail", &number));
  // An empty netmail area with lowest 1 numbers from 1.
  EXPECT_EQ(1, number);
  unsetenv("DOSDRIVE_C");
  EXPECT_EQ((std::vector<std::string>{"1.msg"}),
            ListDir(t / "Fido/Netmail", true));
}

TEST(StoredMessageTest, ExistingFirstMessage) {
  struct {
    const char* name;
    size_t size;
    bool replaced;
  } cases[] = {
      {"1.MSG", 100, true},  {"1.MSG", 189, true}, {"1.MSG", 190, false},
      {"1.msg", 300, false}, {"1.msg", 0, true},
  };
  for (const auto& c : cases) {
    TempDir t;
    const std::string old(c.size, 'o');
    WriteFile(t / c.name, old);
    int err = 0;
    EXPECT_EQ(
        c.replaced ? HighWaterMarkResult::kWritten : HighWaterMarkResult::kKept,
        Ensure(t.path + "/", &err))
        << c.name << " " << c.size;
    EXPECT_EQ(c.replaced ? ExpectedHighWaterMark() : old, ReadFile(t / c.name))
        << c.name << " " << c.size;
    EXPECT_EQ(std::vector<std::string>{c.name}, ListDir(t.path)) << c.name;
  }
}

TEST(CreateMessageTest, PassesOverTakenNames) {
  for (bool named : {false, true}) {
    NamedFilesOnly mode(named);
    TempDir t;
    const std::string dir = t.path + "/";
    // 19 is a file, 20 a directory and 21 a lower-case file, so a message starting at 20 passes 20
    // and 21 and gets 22.
    WriteFile(t / "19.MSG", "x");
    MakeDirs(t / "20.MSG");
    WriteFile(t / "21.msg", "keep");
    int number = 0;
    ASSERT_EQ(CreateResult::kCreated,
              NewMessageWith(dir, 20, 2, "new", &number));
    EXPECT_EQ(22, number);
    EXPECT_EQ("keep", ReadFile(t / "21.msg"));
    EXPECT_EQ("new", ReadFile(t / "22.msg"));
    EXPECT_EQ(
        (std::vector<std::string>{"19.MSG", "20.MSG", "21.msg", "22.msg"}),
        ListDir(t.path, true));

    // A first number below the lowest allowed one starts at the lowest.
    ASSERT_EQ(CreateResult::kCreated,
              NewMessageWith(dir, 0, 2, "low", &number));
    EXPECT_EQ(2, number);
  }
}

// Another program writes 5.MSG while this message is being written: the
// message takes 6 and the other one is left as it was.
TEST(CreateMessageTest, NumberTakenWhileWriting) {
  for (bool named : {false, true}) {
    NamedFilesOnly mode(named);
    TempDir t;
    WriteFile(t / "4.MSG", "x");
    int highest = 0;
    FindHighestMessage(t.path + "/", &highest);
    NewMessage m;
    int err = 0;
    ASSERT_EQ(CreateResult::kCreated,
              CreateMessage(t.path + "/", highest + 1, 2, &m, &err));
    EXPECT_EQ(5, m.number);
    host::Write(&m.file, "mine", &err);
    // 5.MSG appears after CreateMessage chose 5 but before FinishMessage, so the rename meets a
    // taken name and moves to 6.
    WriteFile(t / "5.MSG", "other");
    ASSERT_EQ(CreateResult::kCreated, FinishMessage(&m, &err));
    EXPECT_EQ(6, m.number);
    EXPECT_EQ("other", ReadFile(t / "5.MSG"));
    EXPECT_EQ("mine", ReadFile(t / "6.msg"));
  }
}

TEST(CreateMessageTest, NumbersRunOut) {
  TempDir t;
  const std::string dir = t.path + "/";
  // With 32767 present, highest + 1 is 32768, above the limit: kAreaFull before anything is
  // opened.
  WriteFile(t / "32767.MSG", "x");
  int highest = 0;
  int err = 0;
  FindHighestMessage(dir, &highest);
  NewMessage m;
  EXPECT_EQ(CreateResult::kAreaFull,
            CreateMessage(dir, highest + 1, 2, &m, &err));
  // A stray name above 32767 keeps low numbers from being used again too.
  host::DeleteFile(t / "32767.MSG", &err);
  WriteFile(t / "2.MSG", "x");
  // 65535.MSG reads as 32767, so the area counts as full although numbers 3 to 32766 are free.
  WriteFile(t / "65535.MSG", "x");
  FindHighestMessage(dir, &highest);
  EXPECT_EQ(32767, highest);
  EXPECT_EQ(CreateResult::kAreaFull,
            CreateMessage(dir, highest + 1, 2, &m, &err));
  host::DeleteFile(t / "2.MSG", &err);
  host::DeleteFile(t / "65535.MSG", &err);
  // The last numbers taken while the message was written.
  WriteFile(t / "32767.MSG", "x");
  int number = 0;
  EXPECT_EQ(CreateResult::kAreaFull,
            NewMessageWith(dir, 32767, 2, "late", &number));
  EXPECT_EQ(32767, number);
  EXPECT_EQ(std::vector<std::string>{"32767.MSG"}, ListDir(t.path, true));
}

// Read by the fault hook: the error to return for opens and for renames, set per case, and a count
// of opens.
int g_opens = 0;
int g_fail_open = 0;
int g_fail_rename = 0;
// Counts every open and returns the chosen error for opens and renames; every other operation gets
// 0.
int CountAndFail(host::Op op, std::string_view) {
  if (op == host::Op::kOpen) {
    ++g_opens;
    return g_fail_open;
  }
  return op == host::Op::kRename ? g_fail_rename : 0;
}

// Only a taken name means "try the next number": any other failure to
// create the message, or to give it its number, comes back at once with its
// error number, and nothing is left in the area.
TEST(CreateMessageTest, FailuresComeBackAtOnce) {
  struct Case {
    int open_error, rename_error;
  } cases[] = {
      {host::kErrPermissionDenied, 0}, {host::kErrDiskFull, 0},
      {host::kErrTooManyFiles, 0},     {0, host::kErrPermissionDenied},
      {0, host::kErrDiskFull},
  };
  for (const Case& c : cases) {
    for (bool named : {false, true}) {
      NamedFilesOnly mode(named);
      TempDir t;
      g_opens = 0;
      g_fail_open = c.open_error;
      g_fail_rename = c.rename_error;
      host::SetFaultHook(CountAndFail);
      NewMessage m;
      int err = 0;
      CreateResult r = CreateMessage(t.path + "/", 7, 2, &m, &err);
      if (r == CreateResult::kCreated) r = FinishMessage(&m, &err);
      host::SetFaultHook(nullptr);
      EXPECT_EQ(CreateResult::kFailed, r);
      EXPECT_EQ(c.open_error + c.rename_error, err);
      // One open in every case: a failed open is not retried under another temporary name.
      EXPECT_EQ(1, g_opens);
      // Still 7: a failed rename does not move on to 8.
      EXPECT_EQ(7, m.number);
      EXPECT_TRUE(ListDir(t.path, true).empty());
    }
  }
}

// What a killed writer left under a temporary name is removed; a message
// still being written (its writer holds it) is not.
TEST(CreateMessageTest, AbandonedMessagesAreRemoved) {
  NamedFilesOnly mode(true);
  TempDir t;
  const std::string dir = t.path + "/";
  // ".msg-99999-1.tmp" has both prefix and suffix and no one holds it, so it is removed;
  // ".msg-other" lacks the suffix and stays.
  WriteFile(t / ".msg-99999-1.tmp", "cut");
  WriteFile(t / ".msg-other", "not ours");
  WriteFile(t / "3.msg", "a message");
  NewMessage writing;
  int err = 0;
  ASSERT_EQ(CreateResult::kCreated, CreateMessage(dir, 4, 2, &writing, &err));
  RemoveAbandonedMessages(dir);
  const std::vector<std::string> left = ListDir(t.path, true);
  // Sorted listing: the live writer's temporary file comes first, then the two other files.
  ASSERT_EQ(3u, left.size());
  EXPECT_EQ(".msg-other", left[1]);
  EXPECT_EQ("3.msg", left[2]);
  // The one temporary file kept is the writer's own, kept because it holds the lock.
  EXPECT_EQ(dir + left[0], writing.temp_path);
  ASSERT_EQ(CreateResult::kCreated, FinishMessage(&writing, &err));
  EXPECT_EQ((std::vector<std::string>{".msg-other", "3.msg", "4.msg"}),
            ListDir(t.path, true));
}

int FailEveryOpen(host::Op op, std::string_view) {
  return op == host::Op::kOpen ? host::kErrPermissionDenied : 0;
}

int FailEveryWrite(host::Op op, std::string_view) {
  return op == host::Op::kWrite ? host::kErrDiskFull : 0;
}

TEST(StoredMessageTest, HighWaterMarkFailures) {
  TempDir t;
  int err = 0;
  host::SetFaultHook(FailEveryOpen);
  // With every open failing, 1.msg cannot be made, and err carries the hook's error.
  EXPECT_EQ(HighWaterMarkResult::kOpenFailed, Ensure(t.path + "/", &err));
  EXPECT_EQ(host::kErrPermissionDenied, err);
  host::SetFaultHook(FailEveryWrite);
  // With writes failing, the new message is dropped, so no partial 1.msg remains.
  EXPECT_EQ(HighWaterMarkResult::kWriteFailed, Ensure(t.path + "/", &err));
  host::SetFaultHook(nullptr);
  EXPECT_EQ(host::kErrDiskFull, err);
  // No empty or cut 1.msg is left for a reader to meet.
  EXPECT_TRUE(ListDir(t.path, true).empty());
  // A directory that does not exist gives kOpenFailed.
  EXPECT_EQ(HighWaterMarkResult::kOpenFailed, Ensure(t / "missing/", &err));
}

}  // namespace
}  // namespace gw
