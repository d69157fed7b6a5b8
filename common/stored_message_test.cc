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

const host::LocalTime kNow = {2026, 12, 12, 16, 58, 46, 0, 6};
const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
const char kProgram[] = "Pallamar Quellin";
const char kIdentification[] = "Pallamar Quellin MS-DOS v0.83";

std::string Padded(const std::string& s, size_t n) {
  return s + std::string(n - s.size(), '\0');
}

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
  return Padded(kProgram, 36) + Padded(kProgram, 36) +
         Padded("Pallamar Quellin High Water Mark Stored Here", 72) +
         std::string("12 Dec 26 16:58:46\0 ", 20) + Le(0) + Le(12) + Le(13) +
         Le(0) + Le(250) + Le(251) + Le(2) + Le(3) + Le(4) + Le(5) + Le(1) +
         Le(8) + Le(1) +
         "Please ignore this message - it contains the High Water Mark "
         "created by\rPallamar Quellin MS-DOS v0.83\r\r";
}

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

  std::string bytes = "x";
  h.EncodeTo(&bytes);
  ASSERT_EQ(1 + StoredMessageHeader::kEncodedLength, bytes.size());
  EXPECT_EQ(expected, bytes.substr(1));

  StoredMessageHeader back;
  ASSERT_TRUE(back.DecodeFrom(expected + "text\r"));
  std::string again;
  back.EncodeTo(&again);
  EXPECT_EQ(expected, again);
  EXPECT_EQ("John Doe", FieldText(back.from_name));
  EXPECT_EQ(std::string(36, 'T'), FieldText(back.to_name));
  EXPECT_EQ(-3, back.orig_node);
  EXPECT_EQ(-32768, back.next_reply);
  EXPECT_FALSE(back.DecodeFrom(expected.substr(0, 189)));
}

TEST(FindHighestMessageTest, Names) {
  constexpr ListResult kListed = ListResult::kListed;
  constexpr ListResult kNothing = ListResult::kNothingFound;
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
    int highest = -1;
    EXPECT_EQ(c.result, FindHighestMessage(t.path + "/", &highest))
        << c.files.size() << " files, first "
        << (c.files.empty() ? "" : c.files[0]);
    EXPECT_EQ(c.highest, highest) << (c.files.empty() ? "" : c.files[0]);
  }
  TempDir t;
  int highest = -1;
  EXPECT_EQ(ListResult::kNoDirectory,
            FindHighestMessage(t / "missing/", &highest));
  EXPECT_EQ(0, highest);
}

TEST(StoredMessageTest, EmptyEchoArea) {
  TempDir t;
  const std::string dir = t.path + "/";
  int highest = -1;
  EXPECT_EQ(ListResult::kNothingFound, FindHighestMessage(dir, &highest));
  int err = 0;
  EXPECT_EQ(HighWaterMarkResult::kWritten, Ensure(dir, &err));
  EXPECT_EQ(ExpectedHighWaterMark(), ReadFile(t / "1.msg"));

  host::File f;
  int number = 0;
  ASSERT_EQ(CreateResult::kCreated,
            CreateMessage(dir, highest + 1, 2, &f, &number));
  EXPECT_EQ(2, number);
  StoredMessageHeader h;
  SetField(&h.from_name, "A");
  ASSERT_TRUE(WriteHeader(&f, h, &err));
  ASSERT_TRUE(host::Write(&f, "Hello\r", &err));
  ASSERT_TRUE(host::Close(&f, &err));
  EXPECT_EQ(196u, ReadFile(t / "2.msg").size());
  // New message files get the lower-case names the tossers of this host
  // look for.
  EXPECT_EQ((std::vector<std::string>{"1.msg", "2.msg"}), ListDir(t.path));

  // The next run finds the area as it was left.
  EXPECT_EQ(ListResult::kListed, FindHighestMessage(dir, &highest));
  EXPECT_EQ(2, highest);
  EXPECT_EQ(HighWaterMarkResult::kKept, Ensure(dir, &err));
}

TEST(StoredMessageTest, EmptyNetmailAreaThroughADrive) {
  TempDir t;
  MakeDirs(t / "Fido/Netmail");
  setenv("DOSDRIVE_C", t.path.c_str(), 1);
  const std::string dir = "C:\\FIDO\\NETMAIL\\";
  int highest = -1;
  EXPECT_EQ(ListResult::kNothingFound, FindHighestMessage(dir, &highest));
  host::File f;
  int number = 0;
  int err;
  ASSERT_EQ(CreateResult::kCreated,
            CreateMessage(dir, highest + 1, 1, &f, &number));
  EXPECT_EQ(1, number);
  ASSERT_TRUE(host::Close(&f, &err));
  unsetenv("DOSDRIVE_C");
  EXPECT_EQ((std::vector<std::string>{"1.msg"}), ListDir(t / "Fido/Netmail"));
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
  TempDir t;
  const std::string dir = t.path + "/";
  WriteFile(t / "19.MSG", "x");
  MakeDirs(t / "20.MSG");
  WriteFile(t / "21.msg", "keep");
  host::File f;
  int number = 0;
  int err;
  ASSERT_EQ(CreateResult::kCreated, CreateMessage(dir, 20, 2, &f, &number));
  EXPECT_EQ(22, number);
  ASSERT_TRUE(host::Close(&f, &err));
  EXPECT_EQ("keep", ReadFile(t / "21.msg"));
  EXPECT_EQ((std::vector<std::string>{"19.MSG", "20.MSG", "21.msg", "22.msg"}),
            ListDir(t.path));

  // A first number below the lowest allowed one starts at the lowest.
  ASSERT_EQ(CreateResult::kCreated, CreateMessage(dir, 0, 2, &f, &number));
  EXPECT_EQ(2, number);
  ASSERT_TRUE(host::Close(&f, &err));
}

int FailEveryOpen(host::Op op, std::string_view) {
  return op == host::Op::kOpen ? host::kErrPermissionDenied : 0;
}

int FailEveryWrite(host::Op op, std::string_view) {
  return op == host::Op::kWrite ? host::kErrDiskFull : 0;
}

TEST(CreateMessageTest, NumbersRunOut) {
  TempDir t;
  const std::string dir = t.path + "/";
  WriteFile(t / "32767.MSG", "x");
  int highest = 0;
  int err = 0;
  FindHighestMessage(dir, &highest);
  host::File f;
  int number = 5;
  EXPECT_EQ(CreateResult::kAreaFull,
            CreateMessage(dir, highest + 1, 2, &f, &number));
  EXPECT_EQ(5, number);
  // A stray name above 32767 keeps low numbers from being used again too.
  host::DeleteFile(t / "32767.MSG", &err);
  WriteFile(t / "2.MSG", "x");
  WriteFile(t / "40000.MSG", "x");
  FindHighestMessage(dir, &highest);
  EXPECT_EQ(CreateResult::kAreaFull,
            CreateMessage(dir, highest + 1, 2, &f, &number));
  EXPECT_EQ(5, number);
  host::DeleteFile(t / "2.MSG", &err);
  host::DeleteFile(t / "40000.MSG", &err);
  WriteFile(t / "32767.MSG", "x");
  EXPECT_EQ(CreateResult::kNoFreeNumber,
            CreateMessage(dir, 32767, 2, &f, &number));
  EXPECT_EQ(32767, number);

  host::SetFaultHook(FailEveryOpen);
  EXPECT_EQ(CreateResult::kNoFreeNumber,
            CreateMessage(dir, 32760, 2, &f, &number));
  host::SetFaultHook(nullptr);
  EXPECT_EQ(32767, number);
  EXPECT_EQ(std::vector<std::string>{"32767.MSG"}, ListDir(t.path));
}

// Another program writes 5.msg between the numbering and the create: the
// new message takes 6 and the other one is left as it was.
std::string g_racing_dir;
int CreateFirst(host::Op op, std::string_view path) {
  if (op == host::Op::kOpen && path.ends_with("5.msg")) {
    testing_support::WriteFile(g_racing_dir + "/5.MSG", "other");
  }
  return 0;
}

TEST(StoredMessageTest, NumberTakenBetweenNumberingAndCreate) {
  TempDir t;
  g_racing_dir = t.path;
  WriteFile(t / "4.MSG", "x");
  int highest = 0;
  FindHighestMessage(t.path + "/", &highest);
  host::File f;
  int number = 0;
  host::SetFaultHook(CreateFirst);
  const CreateResult r =
      CreateMessage(t.path + "/", highest + 1, 2, &f, &number);
  host::SetFaultHook(nullptr);
  ASSERT_EQ(CreateResult::kCreated, r);
  EXPECT_EQ(6, number);
  int err = 0;
  host::Write(&f, "mine", &err);
  host::Close(&f, &err);
  EXPECT_EQ("other", ReadFile(t / "5.MSG"));
  EXPECT_EQ("mine", ReadFile(t / "6.msg"));
}

TEST(StoredMessageTest, HighWaterMarkFailures) {
  TempDir t;
  int err = 0;
  host::SetFaultHook(FailEveryOpen);
  EXPECT_EQ(HighWaterMarkResult::kOpenFailed, Ensure(t.path + "/", &err));
  EXPECT_EQ(host::kErrPermissionDenied, err);
  host::SetFaultHook(FailEveryWrite);
  EXPECT_EQ(HighWaterMarkResult::kWriteFailed, Ensure(t.path + "/", &err));
  host::SetFaultHook(nullptr);
  EXPECT_EQ(host::kErrDiskFull, err);
  EXPECT_EQ(HighWaterMarkResult::kOpenFailed, Ensure(t / "missing/", &err));
}

}  // namespace
}  // namespace gw
