/*
 * Keeps a listing of each directory's names, keyed by device and inode, so that case-insensitive
 * lookups can find the spelling on disk without rereading the directory. A listing is trusted only
 * while the directory's modification time equals the recorded one; otherwise FreshListing reads
 * the directory again. Names are counted in an open-addressed table keyed by a hash of their
 * lower-case form, and mixed-case spellings are also kept in sorted lists under their lower-case
 * form. Callers that change a directory call BeforeChange or BeforeRename first, then AfterChange
 * or AfterRename, which edit the listing and adopt the new time instead of rereading.
 */
#include "common/host_dir_cache.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "common/host_paths.h"
#include "common/text.h"

namespace host::internal {

namespace {

struct DirKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirKey& o) const {
    return dev == o.dev && ino == o.ino;
  }
};

struct DirKeyHash {
  size_t operator()(const DirKey& k) const {
    return std::hash<uint64_t>()(uint64_t(k.ino) * 31u + uint64_t(k.dev));
  }
};

using Listings = std::unordered_map<DirKey, DirListing, DirKeyHash>;

Listings& Cache() {
  static auto* listings = new Listings();
  return *listings;
}

DirKey KeyOf(const struct stat& st) { return DirKey{st.st_dev, st.st_ino}; }

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool StatDir(const std::string& dir, struct stat* st) {
  return stat(dir.c_str(), st) == 0 && S_ISDIR(st->st_mode);
}

// Lists directory `dir`, whose attributes are `st`, afresh.  False when it
// cannot be read.
bool LoadDir(const std::string& dir, const struct stat& st, DirListing* c) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  *c = DirListing();
  c->mtime = st.st_mtim;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    AddName(c, n);
  }
  closedir(d);
  return true;
}

// The listing of a directory, read again when the directory has changed
// since.  Null when the directory cannot be read.  `known` holds the
// directory's attributes when the caller has just read them.
DirListing* FreshListing(const std::string& dir,
                         const struct stat* known = nullptr) {
  struct stat st;
  // When known is given, it is taken as a directory's attributes without another stat.
  if (known != nullptr) {
    st = *known;
  } else if (!StatDir(dir, &st)) {
    return nullptr;
  }
  DirKey key = KeyOf(st);
  auto it = Cache().find(key);
  // The cached listing is reused only when the modification time matches to the nanosecond.
  if (it != Cache().end() && SameTime(it->second.mtime, st.st_mtim)) {
    return &it->second;
  }
  DirListing& c = Cache()[key];
  if (!LoadDir(dir, st, &c)) {
    // Erasing the entry that Cache()[key] just created keeps unreadable directories out of the
    // cache.
    Cache().erase(key);
    return nullptr;
  }
  return &c;
}

// The hash of a name's lower-case form, in the upper 56 bits (never 0).
uint64_t FormHash(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(gw::AsciiLower(c));
    h *= 1099511628211ull;
  }
  // The low 8 bits are cleared to hold the count that shares the slot word, and a hash that ends
  // up 0 becomes 0x100 because 0 marks a free slot.
  h &= ~uint64_t{0xFF};
  return h == 0 ? 0x100 : h;
}

constexpr uint64_t kCountMask = 0xFF;

size_t SlotOf(const DirListing& l, uint64_t hash) {
  const uint64_t h = hash >> 8;
  // The table size is a power of two (16, then doubled by Grow), so masking picks the slot; with
  // 16 slots, only the low 4 bits of h ^ (h >> 29) matter.
  return size_t(h ^ (h >> 29)) & (l.slots.size() - 1);
}

// The slot holding `hash`, or the free slot where it would go.
size_t FindSlot(const DirListing& l, uint64_t hash) {
  const size_t mask = l.slots.size() - 1;
  size_t i = SlotOf(l, hash);
  // Probes forward until it finds the matching hash or a free slot. AddName keeps the table at
  // most 70% full, so a free slot always ends the search.
  while (l.slots[i] != 0 && (l.slots[i] & ~kCountMask) != hash) {
    i = (i + 1) & mask;
  }
  return i;
}

void Grow(DirListing* l) {
  std::vector<uint64_t> old = std::move(l->slots);
  // Each entry is reinserted through FindSlot rather than copied to the same index, because an
  // entry's home slot depends on the table size.
  l->slots.assign(old.empty() ? 16 : old.size() * 2, 0);
  for (uint64_t slot : old) {
    if (slot != 0) l->slots[FindSlot(*l, slot & ~kCountMask)] = slot;
  }
}

// Empties slot i, moving later slots of its run back (linear probing).
void FreeSlot(DirListing* l, size_t i) {
  const size_t mask = l->slots.size() - 1;
  l->slots[i] = 0;
  for (size_t j = (i + 1) & mask; l->slots[j] != 0; j = (j + 1) & mask) {
    const size_t home = SlotOf(*l, l->slots[j] & ~kCountMask);
    // Slot j may move to i when its home does not lie in (i, j].
    if (((j - home) & mask) >= ((j - i) & mask)) {
      l->slots[i] = l->slots[j];
      l->slots[j] = 0;
      i = j;
    }
  }
}

bool IsMixedCase(const std::string& name) {
  // Names that are all one case, or have no letters, are not kept in the mixed lists; Resolve
  // reaches them by probing the upper- and lower-case forms on disk.
  return name != gw::LowerCase(name) && name != gw::UpperCase(name);
}

bool Exists(const std::string& dir, std::string_view name) {
  struct stat st;
  return lstat(JoinHost(dir, name).c_str(), &st) == 0;
}

// The spelling of `name` the directory holds, from listing `l`: see the
// header.
std::string Resolve(const std::string& dir, const DirListing& l,
                    std::string_view name) {
  // A free slot for the hash proves that no spelling is listed, which saves the lstat calls. An
  // occupied slot may be a hash collision, so the checks below still run.
  if (!MayHold(l, name)) return std::string();
  if (Exists(dir, name)) return std::string(name);
  std::string upper = gw::UpperCase(name);
  if (upper != name && Exists(dir, upper)) return upper;
  if (const std::vector<std::string>* mixed = MixedSpellings(l, name)) {
    for (const std::string& m : *mixed) {
      // The sorted list makes the first stored spelling that differs from name, in byte order, the
      // one returned.
      if (m != name) return m;
    }
  }
  std::string lower = gw::LowerCase(name);
  // When lower equals upper, the name has no letters and was already tried above.
  if (lower != name && lower != upper && Exists(dir, lower)) return lower;
  return std::string();
}

}  // namespace

void AddName(DirListing* l, const std::string& name) {
  if (IsMixedCase(name)) {
    // The list stays sorted and free of duplicates; adding a mixed spelling that is already
    // present returns before its hash count changes.
    std::vector<std::string>& v = l->mixed[gw::LowerCase(name)];
    auto it = std::lower_bound(v.begin(), v.end(), name);
    if (it != v.end() && *it == name) return;
    v.insert(it, name);
  }
  // Grows before inserting when the table would pass 70% full. For example, 16 slots take 11
  // hashes, and the 12th doubles the table to 32; an empty table grows to 16 on the first add.
  if ((l->used + 1) * 10 > l->slots.size() * 7) Grow(l);
  const uint64_t hash = FormHash(name);
  uint64_t& slot = l->slots[FindSlot(*l, hash)];
  if (slot == 0) {
    slot = hash;
    ++l->used;
  }
  // The count in the low 8 bits stops at 255, and RemoveName never decrements a slot that has
  // reached it.
  if ((slot & kCountMask) != kCountMask) ++slot;
}

void RemoveName(DirListing* l, const std::string& name) {
  if (IsMixedCase(name)) {
    auto n = l->mixed.find(gw::LowerCase(name));
    if (n == l->mixed.end()) return;
    std::vector<std::string>& v = n->second;
    auto it = std::lower_bound(v.begin(), v.end(), name);
    if (it == v.end() || *it != name) return;
    v.erase(it);
    if (v.empty()) l->mixed.erase(n);
  }
  if (l->slots.empty()) return;
  const size_t i = FindSlot(*l, FormHash(name));
  uint64_t& slot = l->slots[i];
  // A missing or saturated entry is left as it is, so a saturated hash keeps answering MayHold.
  if (slot == 0 || (slot & kCountMask) == kCountMask) return;
  // The slot is freed only when the last name with this lower-case hash is gone.
  if ((--slot & kCountMask) == 0) {
    FreeSlot(l, i);
    --l->used;
  }
}

bool MayHold(const DirListing& l, std::string_view name) {
  // True means some listed name has the same lower-case hash, not that this name is present.
  return !l.slots.empty() && l.slots[FindSlot(l, FormHash(name))] != 0;
}

const std::vector<std::string>* MixedSpellings(const DirListing& l,
                                               std::string_view name) {
  if (l.mixed.empty()) return nullptr;
  auto it = l.mixed.find(gw::LowerCase(name));
  return it == l.mixed.end() ? nullptr : &it->second;
}

std::string CaseVariant(const std::string& dir, std::string_view name,
                        const struct stat* dir_stat) {
  DirListing* listing = FreshListing(dir, dir_stat);
  if (listing == nullptr) return std::string();
  return Resolve(dir, *listing, name);
}

bool LookUpInCurrentListing(const std::string& dir, const struct stat& dir_stat,
                            std::string_view name, std::string* found) {
  // Unlike CaseVariant, this never reads the directory; false tells the caller that no current
  // listing is held.
  auto it = Cache().find(KeyOf(dir_stat));
  if (it == Cache().end() || !SameTime(it->second.mtime, dir_stat.st_mtim)) {
    return false;
  }
  *found = Resolve(dir, it->second, name);
  return true;
}

namespace {

void MakeCurrent(const std::string& dir) {
  struct stat st;
  // Only directories that already have a listing are refreshed; others stay unlisted.
  if (StatDir(dir, &st) && Cache().count(KeyOf(st)) != 0) {
    FreshListing(dir, &st);
  }
}

}  // namespace

// Refreshing before the change matters because Record then adopts the post-change time, which
// would mark a stale listing as current.
void BeforeChange(const std::string& host_path) {
  std::string dir, name;
  SplitHost(host_path, &dir, &name);
  MakeCurrent(dir);
}

void BeforeRename(const std::string& from, const std::string& to) {
  std::string from_dir, from_name, to_dir, to_name;
  SplitHost(from, &from_dir, &from_name);
  SplitHost(to, &to_dir, &to_name);
  MakeCurrent(from_dir);
  if (to_dir != from_dir) MakeCurrent(to_dir);
}

namespace {

// Records in the listing of `dir`, if one is held, a name removed and one
// added (either may be null), and the directory's time after the change.
void Record(const std::string& dir, const std::string* removed,
            const std::string* added) {
  struct stat st;
  if (!StatDir(dir, &st)) return;
  auto it = Cache().find(KeyOf(st));
  if (it == Cache().end()) return;
  DirListing& c = it->second;
  if (removed != nullptr) RemoveName(&c, *removed);
  if (added != nullptr) AddName(&c, *added);
  // Adopting the new time lets the next lookup reuse this edited listing instead of reading the
  // directory again.
  c.mtime = st.st_mtim;
}

}  // namespace

void AfterChange(const std::string& host_path, bool added) {
  std::string dir, name;
  SplitHost(host_path, &dir, &name);
  // With added false, the name is recorded as removed.
  Record(dir, added ? nullptr : &name, added ? &name : nullptr);
}

void AfterRename(const std::string& from, const std::string& to) {
  std::string from_dir, from_name, to_dir, to_name;
  SplitHost(from, &from_dir, &from_name);
  SplitHost(to, &to_dir, &to_name);
  if (from_dir == to_dir) {
    // For a rename within one directory, a single Record applies both edits and reads the time
    // once.
    Record(from_dir, &from_name, &to_name);
  } else {
    Record(from_dir, &from_name, nullptr);
    Record(to_dir, nullptr, &to_name);
  }
}

namespace {

std::unordered_set<std::string>& OtherCaseDirs() {
  static auto* dirs = new std::unordered_set<std::string>();
  return *dirs;
}

}  // namespace

bool NamesInAnotherCase(const std::string& dir) {
  return OtherCaseDirs().count(dir) != 0;
}

void NoteNamesInAnotherCase(const std::string& dir) {
  OtherCaseDirs().insert(dir);
}

void KeepListing(const struct stat& dir_stat, DirListing listing) {
  // Replaces any listing already held for that directory.
  Cache()[KeyOf(dir_stat)] = std::move(listing);
}

void ForgetListings() { Cache().clear(); }

void ForgetListing(const struct stat& dir_stat) {
  Cache().erase(KeyOf(dir_stat));
}

}  // namespace host::internal
