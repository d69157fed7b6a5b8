#include "common/host_dir_cache.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>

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
  c->names.clear();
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
  if (known != nullptr) {
    st = *known;
  } else if (!StatDir(dir, &st)) {
    return nullptr;
  }
  DirKey key = KeyOf(st);
  auto it = Cache().find(key);
  if (it != Cache().end() && SameTime(it->second.mtime, st.st_mtim)) {
    return &it->second;
  }
  DirListing& c = Cache()[key];
  if (!LoadDir(dir, st, &c)) {
    Cache().erase(key);
    return nullptr;
  }
  return &c;
}

}  // namespace

void AddName(DirListing* listing, const std::string& name) {
  std::vector<std::string>& v = listing->names[gw::LowerCase(name)];
  auto it = std::lower_bound(v.begin(), v.end(), name);
  if (it == v.end() || *it != name) v.insert(it, name);
}

void RemoveName(DirListing* listing, const std::string& name) {
  auto n = listing->names.find(gw::LowerCase(name));
  if (n == listing->names.end()) return;
  std::vector<std::string>& v = n->second;
  auto it = std::lower_bound(v.begin(), v.end(), name);
  if (it != v.end() && *it == name) v.erase(it);
  if (v.empty()) listing->names.erase(n);
}

const std::string* CaseVariant(const std::string& dir, std::string_view name,
                               const struct stat* dir_stat) {
  DirListing* listing = FreshListing(dir, dir_stat);
  if (listing == nullptr) return nullptr;
  auto it = listing->names.find(gw::LowerCase(name));
  return it == listing->names.end() ? nullptr : &it->second.front();
}

bool LookUpInCurrentListing(const struct stat& dir_stat, std::string_view name,
                            std::string* found) {
  auto it = Cache().find(KeyOf(dir_stat));
  if (it == Cache().end() || !SameTime(it->second.mtime, dir_stat.st_mtim)) {
    return false;
  }
  found->clear();
  auto n = it->second.names.find(gw::LowerCase(name));
  if (n == it->second.names.end()) return true;
  const std::vector<std::string>& v = n->second;
  *found = std::binary_search(v.begin(), v.end(), name) ? std::string(name)
                                                        : v.front();
  return true;
}

namespace {

void MakeCurrent(const std::string& dir) {
  struct stat st;
  if (StatDir(dir, &st) && Cache().count(KeyOf(st)) != 0) {
    FreshListing(dir, &st);
  }
}

}  // namespace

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
  c.mtime = st.st_mtim;
}

}  // namespace

void AfterChange(const std::string& host_path, bool added) {
  std::string dir, name;
  SplitHost(host_path, &dir, &name);
  Record(dir, added ? nullptr : &name, added ? &name : nullptr);
}

void AfterRename(const std::string& from, const std::string& to) {
  std::string from_dir, from_name, to_dir, to_name;
  SplitHost(from, &from_dir, &from_name);
  SplitHost(to, &to_dir, &to_name);
  if (from_dir == to_dir) {
    Record(from_dir, &from_name, &to_name);
  } else {
    Record(from_dir, &from_name, nullptr);
    Record(to_dir, nullptr, &to_name);
  }
}

void KeepListing(const struct stat& dir_stat, DirListing listing) {
  Cache()[KeyOf(dir_stat)] = std::move(listing);
}

void ForgetListings() { Cache().clear(); }

}  // namespace host::internal
