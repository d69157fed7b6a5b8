/*
 * Checks the directory cache on its own and as the host layer uses it. The first tests drive a
 * bare listing: counts per lower-case form, kept mixed spellings, and its size for many names. The
 * rest go through CaseVariant, LookUpInCurrentListing, HostPath, Open, RenameFile and DeleteFile.
 * Several of them pin the directory's modification time with SetMTime, so that a change made
 * outside the run's bookkeeping leaves the listing looking current.
 */
#include "common/host_dir_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/host.h"
#include "common/test_support.h"

namespace host {
namespace {

using testing_support::DriveC;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::SetMTime;
using testing_support::TempDir;
using testing_support::WriteFile;

// Each directory below is given the same modification time before and after
// a change, as when the change falls within the resolution of the file
// system's time stamps.
constexpr long long kStamp = 1700000000;

// A listing knows every name's form and keeps the names in mixed case.
TEST(DirCacheTest, ListingKnowsEveryFormAndKeepsMixedSpellings) {
  internal::DirListing listing;
  // The form b.msg gets three names, two of them spelt all in one case; "1" has no letters, so it
  // counts as neither mixed nor kept.
  for (const char* n : {"b.msg", "B.MSG", "a.msg", "B.msg", "Mixed.Txt", "1"}) {
    internal::AddName(&listing, n);
  }
  for (const char* n : {"B.Msg", "a.MSG", "MIXED.TXT", "1"}) {
    EXPECT_TRUE(internal::MayHold(listing, n)) << n;
  }
  EXPECT_FALSE(internal::MayHold(listing, "c.msg"));
  ASSERT_NE(nullptr, internal::MixedSpellings(listing, "b.msg"));
  // Only "B.msg" is kept; "b.msg" and "B.MSG" are counted but not stored.
  EXPECT_EQ(std::vector<std::string>{"B.msg"},
            *internal::MixedSpellings(listing, "b.msg"));
  EXPECT_EQ(nullptr, internal::MixedSpellings(listing, "a.msg"));
  internal::RemoveName(&listing, "B.msg");
  internal::RemoveName(&listing, "c.msg");
  EXPECT_EQ(nullptr, internal::MixedSpellings(listing, "b.msg"));
  // "b.msg" and "B.MSG" are left.
  internal::RemoveName(&listing, "b.msg");
  // The b.msg form's count went 3, then 2 after B.msg, then 1 after b.msg, so the form is still
  // held until B.MSG goes too.
  EXPECT_TRUE(internal::MayHold(listing, "b.msg"));
  internal::RemoveName(&listing, "B.MSG");
  EXPECT_FALSE(internal::MayHold(listing, "b.msg"));
  internal::RemoveName(&listing, "a.msg");
  EXPECT_FALSE(internal::MayHold(listing, "a.msg"));
  EXPECT_TRUE(internal::MayHold(listing, "mixed.txt"));
}

// A directory of a hundred thousand messages costs a listing of at most 24
// bytes a name, and every name is still told from the ones it does not hold.
TEST(DirCacheTest, ListingOfManyNamesStaysSmall) {
  internal::DirListing listing;
  const int kNames = 100000;
  for (int i = 1; i <= kNames; ++i) {
    internal::AddName(&listing, std::to_string(i) + ".msg");
  }
  // At most three 8-byte slots a name: 100000 names may use up to 300000 slots.
  EXPECT_LE(listing.slots.size() * sizeof(uint64_t), size_t{kNames} * 24);
  for (int i = 1; i <= kNames; ++i) {
    ASSERT_TRUE(internal::MayHold(listing, std::to_string(i) + ".MSG")) << i;
  }
  int unheld = 0;
  for (int i = kNames + 1; i <= 2 * kNames; ++i) {
    // None of 100001 to 200000 was added, and every one must be told as not held, so none of them
    // may share a held form's hash.
    unheld += internal::MayHold(listing, std::to_string(i) + ".msg") ? 0 : 1;
  }
  EXPECT_EQ(kNames, unheld);
  for (int i = 1; i <= kNames; i += 2) {
    internal::RemoveName(&listing, std::to_string(i) + ".msg");
  }
  for (int i = 1; i <= kNames; ++i) {
    ASSERT_EQ(i % 2 == 0,
              internal::MayHold(listing, std::to_string(i) + ".msg"))
        << i;
  }
}

TEST(DirCacheTest, CaseVariantOfAnUnreadableDirectoryIsNone) {
  TempDir t;
  WriteFile(t / "File", "");
  // File is the only variant of FILE, so it is returned though not as written; a plain file or a
  // missing path gives "" below.
  EXPECT_EQ("File", internal::CaseVariant(t.path, "FILE"));
  EXPECT_EQ("", internal::CaseVariant(t.path, "other"));
  EXPECT_EQ("", internal::CaseVariant(t / "File", "x"));
  EXPECT_EQ("", internal::CaseVariant(t / "none", "x"));
}

TEST(DirCacheTest, LookUpOnlyInACurrentListing) {
  TempDir t;
  WriteFile(t / "a.msg", "");
  WriteFile(t / "A.MSG", "");
  WriteFile(t / "Mixed.Txt", "");
  struct stat st;
  ASSERT_EQ(0, stat(t.path.c_str(), &st));
  std::string found = "unchanged";
  // No listing of the directory is held yet, so the lookup declines and leaves found untouched.
  EXPECT_FALSE(internal::LookUpInCurrentListing(t.path, st, "a.msg", &found));
  EXPECT_EQ("unchanged", found);
  ASSERT_EQ("a.msg", internal::CaseVariant(t.path, "a.msg", &st));
  struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"a.msg", "a.msg"},         {"A.MSG", "A.MSG"},
      {"A.msg", "A.MSG"},         {"mixed.txt", "Mixed.Txt"},
      {"Mixed.Txt", "Mixed.Txt"}, {"none", ""},
  };
  // A.msg is not held as written; of its variants the upper-case A.MSG comes before the lower-case
  // a.msg, so it wins.
  for (const auto& c : cases) {
    ASSERT_TRUE(internal::LookUpInCurrentListing(t.path, st, c.name, &found));
    EXPECT_EQ(c.found, found) << c.name;
  }
  // Another program changed the directory: the listing is no longer current.
  WriteFile(t / "b.msg", "");
  ASSERT_EQ(0, stat(t.path.c_str(), &st));
  // Five seconds on makes the recorded time differ even on coarse time stamps, so the lookup below
  // declines and HostPath reads the directory again.
  SetMTime(t.path, st.st_mtime + 5);
  ASSERT_EQ(0, stat(t.path.c_str(), &st));
  EXPECT_FALSE(internal::LookUpInCurrentListing(t.path, st, "b.msg", &found));
  EXPECT_EQ(t / "b.msg", HostPath(t / "B.MSG"));
}

TEST(DirCacheTest, ForgottenListingIsReadAgainWhenNeeded) {
  TempDir t;
  WriteFile(t / "A.MSG", "");
  struct stat st;
  ASSERT_EQ(0, stat(t.path.c_str(), &st));
  ASSERT_EQ("A.MSG", internal::CaseVariant(t.path, "a.msg", &st));
  std::string found;
  EXPECT_TRUE(internal::LookUpInCurrentListing(t.path, st, "a.msg", &found));
  // A trailing slash spells the directory another way, and its listing is still forgotten.
  ForgetListing(t.path + "/");
  EXPECT_FALSE(internal::LookUpInCurrentListing(t.path, st, "a.msg", &found));
  EXPECT_EQ(t / "A.MSG", HostPath(t / "a.msg"));
  EXPECT_TRUE(internal::LookUpInCurrentListing(t.path, st, "a.msg", &found));
}

TEST(DirCacheTest, ExactNameMadeWithinOneTickStillWins) {
  TempDir t;
  WriteFile(t / "A.MSG", "upper");
  EXPECT_EQ(t / "A.MSG", HostPath(t / "a.msg"));
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "A.MSG", HostPath(t / "a.msg"));
  WriteFile(t / "a.msg", "lower");
  // The time is set back to what the listing recorded, so it looks current though it lacks a.msg;
  // the exact spelling must still win.
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "a.msg", HostPath(t / "a.msg"));
  EXPECT_EQ(t / "A.MSG", HostPath(t / "A.msg"));
}

// Another program adds a file while a rename is under way.
std::string g_made_by_other;
// Returns 0, so the rename is never made to fail; only the file written meanwhile matters.
int MakeOtherOnRename(Op op, std::string_view) {
  if (op == Op::kRename) WriteFile(g_made_by_other, "other");
  return 0;
}

TEST(DirCacheTest, RenameSeesAFileMadeWhileItRuns) {
  TempDir t;
  WriteFile(t / "a", "a");
  EXPECT_EQ(t / "zz", HostPath(t / "zz"));
  g_made_by_other = t / "Other.Txt";
  SetFaultHook(MakeOtherOnRename);
  int err;
  const bool renamed = RenameFile(t / "a", t / "b", &err);
  SetFaultHook(nullptr);
  ASSERT_TRUE(renamed);
  // Other.Txt, written by the hook during the rename, must show in the listing kept after it.
  EXPECT_EQ(t / "Other.Txt", HostPath(t / "other.txt"));
  EXPECT_EQ(t / "b", HostPath(t / "B"));
}

TEST(HostFileTest, CreateUsesExistingCaseVariant) {
  TempDir t;
  WriteFile(t / "1.msg", "old");
  File f;
  int err;
  ASSERT_TRUE(Open(t / "1.MSG", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Write(&f, "new", &err));
  ASSERT_TRUE(Close(&f, &err));
  // Opening 1.MSG for writing found 1.msg and wrote into it rather than creating a second file.
  EXPECT_FALSE(Exists(t / "1.MSG"));
  EXPECT_EQ("new", ReadFile(t / "1.msg"));
  // A name created by this run is found in another case at once.
  ASSERT_TRUE(Open(t / "2.MSG", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Close(&f, &err));
  EXPECT_EQ(t / "2.MSG", HostPath(t / "2.msg"));
  ASSERT_TRUE(DeleteFile(t / "2.msg", &err));
  EXPECT_FALSE(Exists(t / "2.MSG"));
  EXPECT_EQ(t / "2.msg", HostPath(t / "2.msg"));
}

TEST(HostFileTest, SeesFilesMadeBehindItsBack) {
  TempDir t;
  EXPECT_EQ(t / "x.txt", HostPath(t / "x.txt"));
  WriteFile(t / "X.TXT", "outside");
  EXPECT_EQ(t / "X.TXT", HostPath(t / "x.txt"));
}

TEST(HostFileTest, OneListingForEverySpellingOfADirectory) {
  TempDir t;
  DriveC c(t.path + "/");
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "x.txt", HostPath("C:x.txt"));
  File f;
  int err;
  // Created through the plain path with the time then pinned back, so the C: lookup finds X.TXT
  // only if both spellings share one listing.
  ASSERT_TRUE(Open(t / "X.TXT", OpenMode::kWrite, &f, &err));
  ASSERT_TRUE(Close(&f, &err));
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "X.TXT", HostPath("C:x.txt"));
}

TEST(HostFileTest, ListsAgainAfterAProgramRan) {
  TempDir t;
  std::string script = t / "make.sh";
  WriteFile(script, "#!/bin/sh\n: > \"$1/Y.TXT\"\n");
  chmod(script.c_str(), 0755);
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "y.txt", HostPath(t / "y.txt"));
  // The script makes Y.TXT outside the host layer; with the time pinned, only forgetting listings
  // after a program runs lets it be found.
  EXPECT_EQ(0, RunProgram(script, {t.path}));
  SetMTime(t.path, kStamp);
  EXPECT_EQ(t / "Y.TXT", HostPath(t / "y.txt"));
}

TEST(HostFileTest, DeletingOneCaseVariantLeavesTheOthers) {
  TempDir t;
  WriteFile(t / "a.msg", "");
  WriteFile(t / "A.MSG", "");
  int err;
  struct {
    const char* deleted;
    std::string found;
  } steps[] = {
      {nullptr, t / "A.MSG"},
      {"A.MSG", t / "a.msg"},
      {"a.msg", t / "a.Msg"},
  };
  // a.Msg is never exact: A.MSG wins while both exist, then a.msg alone, then the name as written.
  for (const auto& s : steps) {
    if (s.deleted != nullptr) {
      ASSERT_TRUE(DeleteFile(t / s.deleted, &err));
    }
    EXPECT_EQ(s.found, HostPath(t / "a.Msg")) << s.found;
  }
}

}  // namespace
}  // namespace host
