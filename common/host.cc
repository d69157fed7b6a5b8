/*
 * Runs the suite's DOS-style file, directory, program, clock and console calls on a POSIX host.
 * Paths with drive letters, backslashes and names in any case go through HostPath. HostPath maps a
 * drive to a directory named in the environment and looks up each missing component
 * case-insensitively in a per-directory listing cache. The cache is listed again when a
 * directory's modification time changes and patched after the run's own creates, renames and
 * deletes. Open files carry an optional write buffer and are registered so that Exit can flush the
 * console and close them all. Failures come back as kErr numbers through ErrorFromErrno, and a
 * test hook can make chosen operations fail first.
 */
#include "common/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

extern char** environ;

namespace host {

namespace {

// Set by SetFaultHook. A nonzero result makes Open, Read, Write, DeleteFile or a rename fail with
// that number before anything touches the disk.
FaultHook g_fault_hook = nullptr;

int Injected(Op op, std::string_view path) {
  return g_fault_hook == nullptr ? 0 : g_fault_hook(op, path);
}

// ASCII only; every other byte, including those above 127, is left as it is.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') ||
          (path[0] >= 'a' && path[0] <= 'z'));
}

// The directory a drive letter stands for.
std::string DriveRoot(char letter) {
  // Drive c or C reads DOSDRIVE_C; an unset or empty variable maps the drive to the root
  // directory.
  char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 32) : letter;
  std::string var = "DOSDRIVE_";
  var.push_back(upper);
  const char* v = std::getenv(var.c_str());
  if (v == nullptr || *v == '\0') return "/";
  return v;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  // An empty directory keeps the result relative, and a trailing slash is not doubled: "/" and "x"
  // give "/x".
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// Directory part and last component of a host path.
void SplitHost(const std::string& path, std::string* dir, std::string* name) {
  // Examples: "a/b/c" splits into "a/b" and "c", "/c" into "/" and "c", and "c" into "." and "c".
  size_t p = path.rfind('/');
  if (p == std::string::npos) {
    *dir = ".";
    *name = path;
  } else if (p == 0) {
    *dir = "/";
    *name = path.substr(1);
  } else {
    *dir = path.substr(0, p);
    *name = path.substr(p + 1);
  }
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// ------------------------------------------------ directory listing cache
//
// For each directory looked into: its modification time when listed and the
// names it held, grouped by their lower-case form (each group in byte order,
// so the first is the variant chosen when no name matches exactly).  A
// directory is known by its device and inode, so every spelling of its path
// shares one listing.

struct DirKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirKey& o) const {
    return dev == o.dev && ino == o.ino;
  }
};

struct DirKeyHash {
  size_t operator()(const DirKey& k) const {
    // Mixes inode and device into one value; equal keys always hash alike, which is all the map
    // needs.
    return std::hash<uint64_t>()(uint64_t(k.ino) * 31u + uint64_t(k.dev));
  }
};

struct DirCache {
  // The directory's modification time when its names were read; a different time at the next stat
  // means the listing is stale.
  struct timespec mtime {};
  // The key is the lower-case form of a name, and the value holds every real spelling of it,
  // sorted and without repeats, e.g. "news.nws" -> {"NEWS.NWS", "news.nws"}.
  std::unordered_map<std::string, std::vector<std::string>> names;
};

std::unordered_map<DirKey, DirCache, DirKeyHash>& Caches() {
  // Allocated once and never destroyed, so it stays usable for the whole run.
  static auto* caches = new std::unordered_map<DirKey, DirCache, DirKeyHash>();
  return *caches;
}

DirKey KeyOf(const struct stat& st) { return DirKey{st.st_dev, st.st_ino}; }

void AddName(DirCache* c, const std::string& name) {
  std::vector<std::string>& v = c->names[LowerAscii(name)];
  // Inserting at the lower bound keeps the group sorted, so front() is the byte-order first
  // spelling.
  auto it = std::lower_bound(v.begin(), v.end(), name);
  if (it == v.end() || *it != name) v.insert(it, name);
}

void RemoveName(DirCache* c, const std::string& name) {
  auto n = c->names.find(LowerAscii(name));
  if (n == c->names.end()) return;
  std::vector<std::string>& v = n->second;
  auto it = std::lower_bound(v.begin(), v.end(), name);
  if (it != v.end() && *it == name) v.erase(it);
  // An empty group is erased, so a lookup of its lower-case form fails rather than finding no
  // spelling.
  if (v.empty()) c->names.erase(n);
}

// Lists directory `dir`, whose attributes are `st`, afresh.  False when it
// cannot be read.
bool LoadDir(const std::string& dir, const struct stat& st, DirCache* c) {
  // The time stored comes from `st`, read before the listing. A change made while reading
  // therefore leaves a newer time, and the next check lists the directory again.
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

bool StatDir(const std::string& dir, struct stat* st) {
  return stat(dir.c_str(), st) == 0 && S_ISDIR(st->st_mode);
}

// The cache of a directory, listed again when the directory has changed
// since.  Null when the directory cannot be read.
DirCache* FreshCache(const std::string& dir) {
  struct stat st;
  if (!StatDir(dir, &st)) return nullptr;
  DirKey key = KeyOf(st);
  auto it = Caches().find(key);
  // Same device, inode and modification time: the cached listing is reused without reading the
  // directory.
  if (it != Caches().end() && SameTime(it->second.mtime, st.st_mtim)) {
    return &it->second;
  }
  // operator[] creates a missing entry, so a failed load must erase it again.
  DirCache& c = Caches()[key];
  if (!LoadDir(dir, st, &c)) {
    Caches().erase(key);
    return nullptr;
  }
  return &c;
}

// Before the run changes a directory: make sure a cached listing is current,
// so that the update after the change keeps it exact.
void BeforeChange(const std::string& host_path) {
  std::string dir, name;
  SplitHost(host_path, &dir, &name);
  struct stat st;
  // A directory without a listing needs nothing. One with a listing is listed again if something
  // else changed it, because AfterChange will stamp the newer time and would otherwise hide that
  // change.
  if (StatDir(dir, &st) && Caches().count(KeyOf(st)) != 0) FreshCache(dir);
}

// After the run created (added) or deleted (!added) a name.
void AfterChange(const std::string& host_path, bool added) {
  std::string dir, name;
  SplitHost(host_path, &dir, &name);
  struct stat st;
  if (!StatDir(dir, &st)) return;
  auto it = Caches().find(KeyOf(st));
  if (it == Caches().end()) return;
  DirCache& c = it->second;
  if (added) {
    AddName(&c, name);
  } else {
    RemoveName(&c, name);
  }
  // Recording the time after the run's own change keeps the next FreshCache from listing the
  // directory again.
  c.mtime = st.st_mtim;
}

std::string ParentOfHost(const std::string& path) {
  std::string dir, name;
  SplitHost(path, &dir, &name);
  return dir;
}

bool HostIsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error number of a failed operation on host path `path`.
int ErrorForPath(int e, const std::string& path) {
  // ENOENT is split by whether the parent directory exists: a missing file versus a missing path.
  if (e == ENOENT) {
    return HostIsDir(ParentOfHost(path)) ? kErrFileNotFound : kErrPathNotFound;
  }
  return ErrorFromErrno(e);
}

// The directory part of a user path (everything up to its last separator,
// or the drive prefix), "" when it has none.
std::string UserDirPart(std::string_view path) {
  // LastSeparator points past the separator, so the part keeps it: "C:\IN\X.NWS" gives "C:\IN\",
  // and "C:X.NWS" gives "C:".
  int p = LastSeparator(path);
  if (p > 0) return std::string(path.substr(0, size_t(p)));
  if (HasDrive(path)) return std::string(path.substr(0, 2));
  return std::string();
}

std::string UserLastComponent(std::string_view path) {
  int p = LastSeparator(path);
  // Same cases: "C:\IN\X.NWS" and "C:X.NWS" both give "X.NWS".
  if (p > 0) return std::string(path.substr(size_t(p)));
  if (HasDrive(path)) return std::string(path.substr(2));
  return std::string(path);
}

// ------------------------------------------------ open files

std::vector<File*>& OpenFiles() {
  // Holds every File opened and not yet closed; Exit walks this list through CloseAll.
  static auto* files = new std::vector<File*>();
  return *files;
}

void Register(File* f) { OpenFiles().push_back(f); }

void Unregister(File* f) {
  auto& v = OpenFiles();
  auto it = std::find(v.begin(), v.end(), f);
  if (it != v.end()) v.erase(it);
}

bool WriteAll(int fd, const char* data, size_t n, int* err) {
  while (n > 0) {
    // write may take fewer bytes than asked, so the loop resumes after those written and retries a
    // call cut short by a signal.
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      *err = ErrorFromErrno(errno);
      return false;
    }
    // Zero bytes written with bytes still left counts as a full disk, which also keeps the loop
    // from spinning.
    if (w == 0) {
      *err = kErrDiskFull;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}

// ------------------------------------------------ console

std::string& ConsoleBuffer() {
  // Pending console text. It is flushed by ConsoleLine, by a 64 KiB fill, and by RunProgram and
  // Exit.
  static auto* buffer = new std::string();
  return *buffer;
}

}  // namespace

// ---------------------------------------------------------------- paths

int LastSeparator(std::string_view path) {
  // Returns the position just after the last "\" or "/", or 0 when there is none: "A\B.TXT" gives
  // 2.
  size_t p = path.find_last_of("\\/");
  return p == std::string_view::npos ? 0 : int(p) + 1;
}

char SeparatorFor(std::string_view path) {
  bool slash = path.find('/') != std::string_view::npos;
  bool backslash = path.find('\\') != std::string_view::npos;
  // A path using only "/" keeps it; any backslash, or no separator at all, selects "\".
  return (slash && !backslash) ? '/' : '\\';
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

// Example with DOSDRIVE_C=/srv/c and a directory /srv/c/in holding news.nws. "C:\IN\NEWS.NWS"
// starts at /srv/c, and the quick check of /srv/c/IN fails. The walk then takes each spelling from
// a cached listing, giving /srv/c/in/news.nws.
std::string HostPath(std::string_view path) {
  if (path.empty()) return std::string();
  std::string cur;
  std::string_view rest = path;
  if (HasDrive(path)) {
    cur = DriveRoot(path[0]);
    rest = path.substr(2);
  } else if (IsSeparator(path[0])) {
    cur = "/";
  }
  // Components, skipping empty ones (doubled separators).
  std::vector<std::string_view> comps;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j > i) comps.push_back(rest.substr(i, j - i));
    // Each separator is skipped, so "A\\B" and "A\B" give the same components.
    i = j + 1;
  }
  // When every component but the last exists as written (the usual case),
  // only the last one needs looking up: one system call instead of one per
  // component.  An exact match is what the walk below would take as well.
  if (comps.size() > 1) {
    std::string parent = cur;
    for (size_t k = 0; k + 1 < comps.size(); ++k) {
      parent = JoinHost(parent, comps[k]);
    }
    struct stat st;
    if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      cur = std::move(parent);
      // Only the last component is left for the walk, which starts from the checked parent.
      comps.erase(comps.begin(), comps.end() - 1);
    }
  }
  bool resolving = true;
  for (std::string_view c : comps) {
    // Once one component is missing, the rest are joined as written; "." and ".." are never looked
    // up.
    if (!resolving || c == "." || c == "..") {
      cur = JoinHost(cur, c);
      continue;
    }
    std::string candidate = JoinHost(cur, c);
    struct stat st;
    // lstat, so an existing link is taken as the component without being followed.
    if (lstat(candidate.c_str(), &st) == 0) {
      cur = std::move(candidate);
      continue;
    }
    // A relative path has an empty cur, whose listing is that of the working directory.
    DirCache* dc = FreshCache(cur.empty() ? "." : cur);
    if (dc != nullptr) {
      auto it = dc->names.find(LowerAscii(c));
      if (it != dc->names.end()) {
        // When several spellings exist, the byte-order first is taken.
        cur = JoinHost(cur, it->second.front());
        continue;
      }
    }
    // Nothing matches, so the component keeps the case the caller wrote; a file about to be
    // created gets that name.
    cur = std::move(candidate);
    resolving = false;
  }
  if (cur.empty()) cur = ".";
  return cur;
}

bool IsNullDevice(std::string_view path) {
  // Only the last component counts, in any case and after any directory; "NUL.TXT" is not the null
  // device.
  std::string last = UserLastComponent(path);
  return last.size() == 3 && Lower(last[0]) == 'n' && Lower(last[1]) == 'u' &&
         Lower(last[2]) == 'l';
}

// ---------------------------------------------------------------- files

bool Open(std::string_view path, OpenMode mode, File* f, int* err,
          size_t buffer_size) {
  *err = 0;
  // Reopening a File closes its previous handle first, flushing what it buffered.
  if (f->fd >= 0) {
    int ignored;
    Close(f, &ignored);
  }
  f->fd = -1;
  f->null_device = false;
  f->name = std::string(path);
  f->wbuf.clear();
  f->wused = 0;
  if (path.empty()) {
    *err = kErrBadFileName;
    return false;
  }
  if (int e = Injected(Op::kOpen, path)) {
    *err = e;
    return false;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kWrite:
      flags |= O_WRONLY | O_CREAT;
      break;
    case OpenMode::kTruncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  std::string hp;
  // The null device needs any named directory to exist, as a real file would. It then opens
  // /dev/null without creating or truncating it.
  if (IsNullDevice(path)) {
    std::string dir = UserDirPart(path);
    if (!dir.empty() && !HostIsDir(HostPath(dir))) {
      *err = kErrPathNotFound;
      return false;
    }
    hp = "/dev/null";
    flags &= ~(O_CREAT | O_TRUNC);
    f->null_device = true;
  } else {
    hp = HostPath(path);
  }
  bool creates = (flags & O_CREAT) != 0;
  // Only opens that may create a file change the directory, so only they refresh and then patch
  // its listing.
  if (creates) BeforeChange(hp);
  int fd = ::open(hp.c_str(), flags, 0666);
  if (fd < 0) {
    *err = ErrorForPath(errno, hp);
    return false;
  }
  struct stat st;
  // POSIX lets a directory be opened read-only, so a directory is refused here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    *err = kErrPathAccess;
    return false;
  }
  // Adding a name already listed leaves the listing as it was, so opening an existing file this
  // way changes nothing.
  if (creates && !f->null_device) AfterChange(hp, true);
  f->fd = fd;
  // A buffer size of zero leaves writes unbuffered.
  if (buffer_size > 0) f->wbuf.resize(buffer_size);
  Register(f);
  return true;
}

bool Read(File* f, char* buf, size_t n, size_t* got, int* err) {
  *got = 0;
  *err = 0;
  if (f->fd < 0) {
    *err = kErrBadFileName;
    return false;
  }
  if (int e = Injected(Op::kRead, f->name)) {
    *err = e;
    return false;
  }
  while (true) {
    // A single read: fewer bytes than asked may come back, and 0 means end of file.
    ssize_t r = ::read(f->fd, buf, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      *err = ErrorFromErrno(errno);
      return false;
    }
    *got = size_t(r);
    return true;
  }
}

bool ReadExact(File* f, char* buf, size_t n, int* err) {
  while (n > 0) {
    size_t got;
    if (!Read(f, buf, n, &got, err)) return false;
    // Reaching the end before `n` bytes is an error; the bytes already read stay in `buf`.
    if (got == 0) {
      *err = kErrPastEnd;
      return false;
    }
    buf += got;
    n -= got;
  }
  return true;
}

bool Flush(File* f, int* err) {
  *err = 0;
  if (f->wused == 0) return true;
  size_t n = f->wused;
  // The count is cleared before writing, so the buffer ends empty whether or not the write
  // succeeds.
  f->wused = 0;
  return WriteAll(f->fd, f->wbuf.data(), n, err);
}

bool Write(File* f, const char* data, size_t n, int* err) {
  *err = 0;
  if (f->fd < 0) {
    *err = kErrBadFileName;
    return false;
  }
  if (int e = Injected(Op::kWrite, f->name)) {
    *err = e;
    return false;
  }
  size_t cap = f->wbuf.size();
  if (cap == 0) return WriteAll(f->fd, data, n, err);
  // Example with a 4096-byte buffer: 200 bytes arriving while 4000 wait cause the 4000 to be
  // flushed and the 200 to be buffered. After a flush, 5000 bytes at once go straight to the file.
  if (f->wused + n <= cap) {
    std::memcpy(f->wbuf.data() + f->wused, data, n);
    f->wused += n;
    return true;
  }
  if (!Flush(f, err)) return false;
  if (n >= cap) return WriteAll(f->fd, data, n, err);
  std::memcpy(f->wbuf.data(), data, n);
  f->wused = n;
  return true;
}

bool Seek(File* f, int64_t offset, int* err) {
  // Buffered bytes belong at the old position, so they are written before moving.
  if (!Flush(f, err)) return false;
  if (lseek(f->fd, off_t(offset), SEEK_SET) < 0) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool Truncate(File* f, int64_t length, int* err) {
  // Buffered bytes not yet written are discarded, not written past the new length.
  f->wused = 0;
  *err = 0;
  if (f->fd < 0) {
    *err = kErrBadFileName;
    return false;
  }
  if (f->null_device) return true;
  if (ftruncate(f->fd, off_t(length)) != 0) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

int64_t FileLength(File* f) {
  int err;
  // Flushing first makes the length include buffered bytes; /dev/null always reports 0.
  if (!Flush(f, &err)) return -1;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return -1;
  return f->null_device ? 0 : int64_t(st.st_size);
}

bool Close(File* f, int* err) {
  *err = 0;
  if (f->fd < 0) return true;
  // A flush error takes precedence over a close error, and the handle is released and unregistered
  // either way.
  bool ok = Flush(f, err);
  int e2 = 0;
  if (::close(f->fd) != 0 && ok) {
    e2 = ErrorFromErrno(errno);
    ok = false;
    *err = e2;
  }
  f->fd = -1;
  f->wbuf.clear();
  f->wused = 0;
  Unregister(f);
  return ok;
}

void CloseAll() {
  // A copy is walked, because each Close removes its File from the original list.
  std::vector<File*> files = OpenFiles();
  for (File* f : files) {
    int err;
    Close(f, &err);
  }
}

bool IsOpen(const File& f) { return f.fd >= 0; }

File::~File() {
  if (fd >= 0) {
    int err;
    Close(this, &err);
  }
}

bool DeleteFile(std::string_view path, int* err) {
  *err = 0;
  if (int e = Injected(Op::kDelete, path)) {
    *err = e;
    return false;
  }
  if (path.empty() || IsNullDevice(path)) {
    *err = path.empty() ? kErrBadFileName : kErrPathAccess;
    return false;
  }
  std::string hp = HostPath(path);
  struct stat st;
  // lstat: a link to a directory is removed like a file, while a real directory is refused.
  if (lstat(hp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *err = kErrPathAccess;
    return false;
  }
  BeforeChange(hp);
  if (::unlink(hp.c_str()) != 0) {
    *err = ErrorForPath(errno, hp);
    return false;
  }
  AfterChange(hp, false);
  return true;
}

namespace {

// Renames `from` to `to`; an existing `to` is replaced only when `replace`.
bool MoveFile(std::string_view from, std::string_view to, bool replace,
              int* err) {
  *err = 0;
  if (int e = Injected(Op::kRename, from)) {
    *err = e;
    return false;
  }
  if (from.empty() || to.empty()) {
    *err = kErrBadFileName;
    return false;
  }
  if (IsNullDevice(from) || IsNullDevice(to)) {
    *err = kErrPathAccess;
    return false;
  }
  std::string hf = HostPath(from);
  std::string ht = HostPath(to);
  // Only the no-replace form looks for an existing target; the same file reached through both
  // names is not counted as another file.
  if (!replace) {
    struct stat sf, st;
    if (lstat(hf.c_str(), &sf) != 0) {
      *err = ErrorForPath(errno, hf);
      return false;
    }
    // Like DOS, never replace another file.
    if (lstat(ht.c_str(), &st) == 0 &&
        !(st.st_dev == sf.st_dev && st.st_ino == sf.st_ino)) {
      *err = kErrFileExists;
      return false;
    }
  }
  // Both listings are brought up to date first, since the rename changes the source's and the
  // target's directories.
  BeforeChange(hf);
  BeforeChange(ht);
  if (::rename(hf.c_str(), ht.c_str()) != 0) {
    *err = ErrorForPath(errno, errno == ENOENT ? ht : hf);
    return false;
  }
  AfterChange(hf, false);
  AfterChange(ht, true);
  return true;
}

}  // namespace

bool RenameFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, false, err);
}

bool ReplaceFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, true, err);
}

bool FileMissing(std::string_view path) {
  if (path.empty()) return true;
  if (IsNullDevice(path)) {
    std::string dir = UserDirPart(path);
    // The null device exists unless a directory named before it does not.
    return !dir.empty() && !HostIsDir(HostPath(dir));
  }
  struct stat st;
  return stat(HostPath(path).c_str(), &st) != 0;
}

bool PathMissing(std::string_view path) { return FileMissing(path); }

bool DirectoryExists(std::string_view path) {
  // An empty path stands for the current directory.
  if (path.empty()) return true;
  return HostIsDir(HostPath(path));
}

int64_t FileSize(std::string_view path) {
  if (path.empty()) return -1;
  struct stat st;
  if (stat(HostPath(path).c_str(), &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool MakeDirectory(std::string_view path, int* err) {
  *err = 0;
  std::string hp = HostPath(path);
  BeforeChange(hp);
  if (::mkdir(hp.c_str(), 0777) != 0) {
    *err = ErrorForPath(errno, hp);
    return false;
  }
  AfterChange(hp, true);
  return true;
}

// ---------------------------------------------------------- directory search

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Either of these patterns matches every name, with or without a dot.
  if (pattern == "*.*" || pattern == "*") return true;
  // A pattern ending in ".*" also matches names without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  // Matching backtracks on the last '*': on a mismatch the star takes one more name byte and
  // matching resumes. Example: "*.nws" against "a.b.nws" first fails at "b", then the star grows
  // to "a.b" and the rest matches.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int FindFirst(std::string_view pattern, DirSearch* s) {
  s->matches.clear();
  s->next = 0;
  s->current = FoundFile();
  // An empty pattern gives -1 without touching the disk.
  if (pattern.empty()) return -1;
  std::string dir_text = UserDirPart(pattern);
  std::string name_pattern = UserLastComponent(pattern);
  std::string dir = dir_text.empty() ? "." : HostPath(dir_text);
  struct stat dst;
  if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
    return kPathNotFound;
  }
  DIR* d = opendir(dir.c_str());
  // Returns 5 when reading the directory is denied; any other failure counts as a missing path.
  if (d == nullptr) return errno == EACCES ? 5 : kPathNotFound;
  DirCache fresh;
  fresh.mtime = dst.st_mtim;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // Every entry, hidden or not, goes into a fresh listing, so each search also renews the
    // directory's cache.
    AddName(&fresh, n);
    // A name starting with a dot is never found, and a pattern ending in a separator finds
    // nothing.
    if (n[0] == '.' || name_pattern.empty()) continue;
    if (!WildcardMatch(name_pattern, n)) continue;
    struct stat st;
    // stat follows links, so a link to an ordinary file is listed and anything that is not an
    // ordinary file is skipped.
    if (stat(JoinHost(dir, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    FoundFile f;
    f.name = n;
    // Sizes beyond 32 bits are clamped to 0xFFFFFFFF.
    f.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st.st_size);
    struct tm tm;
    localtime_r(&st.st_mtim.tv_sec, &tm);
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    // A full-resolution stamp for ordering; the broken-down fields above keep only whole seconds.
    f.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s->matches.push_back(std::move(f));
  }
  closedir(d);
  Caches()[KeyOf(dst)] = std::move(fresh);
  std::sort(
      s->matches.begin(), s->matches.end(),
      [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return FindNext(s);
}

int FindNext(DirSearch* s) {
  // Each call hands out the next match as `current`; after the last one it returns kNoMoreFiles.
  if (s->next >= s->matches.size()) return kNoMoreFiles;
  s->current = s->matches[s->next++];
  return kFound;
}

// ---------------------------------------------------------------- programs

int RunProgram(std::string_view command,
               const std::vector<std::string>& paths) {
  if (command.empty()) return -1;
  size_t sp = command.find(' ');
  std::string_view prog = command.substr(0, sp);
  std::string_view rest = sp == std::string_view::npos ? std::string_view()
                                                       : command.substr(sp + 1);
  constexpr int kNotFound = int(int16_t(0xFF02));
  constexpr int kAccessDenied = int(int16_t(0xFF05));
  if (prog.empty()) return kNotFound;
  std::string hp = HostPath(prog);
  struct stat st;
  if (stat(hp.c_str(), &st) != 0) return kNotFound;
  // A path that exists but is not an executable ordinary file gives kAccessDenied rather than
  // kNotFound.
  if (!S_ISREG(st.st_mode) || access(hp.c_str(), X_OK) != 0) {
    return kAccessDenied;
  }
  std::vector<std::string> args;
  args.push_back(hp);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t') ++j;
    if (j > i) args.emplace_back(rest.substr(i, j - i));
    i = j;
  }
  for (const std::string& p : paths) args.push_back(HostPath(p));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Pending console text goes out first so that it precedes the child's output.
  ConsoleFlush();
  pid_t pid;
  int rc =
      posix_spawn(&pid, hp.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    return rc == ENOENT                    ? kNotFound
           : (rc == EACCES || rc == EPERM) ? kAccessDenied
                                           : int(int16_t(0xFF0B));
  }
  int status = 0;
  int waited;
  // Waiting is retried whenever a signal interrupts it.
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // The program may have created, renamed or deleted files in directories
  // whose listings are cached, possibly within the resolution of their
  // modification times: list them afresh.
  Caches().clear();
  if (waited < 0) return int(int16_t(0xFF1F));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal n gives 128 + n; any other status gives 255.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    // Arguments are joined by single spaces and leading spaces dropped: {"prog", " a", "b"} gives
    // "a b".
    if (i > 1) tail.push_back(' ');
    tail += argv[i];
  }
  size_t p = tail.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : tail.substr(p);
}

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// ---------------------------------------------------------------- clocks

LocalTime Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // Nanoseconds divided by 10,000,000 give hundredths, 0 to 99.
  t.hundredths = int(ts.tv_nsec / 10000000);
  t.weekday = tm.tm_wday;
  return t;
}

int32_t Centiseconds() {
  LocalTime t = Now();
  // Counts hundredths since midnight, restarting from 0 each day: 01:02:03.04 gives 360000 + 12000
  // + 300 + 4 = 372304.
  return t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.hundredths;
}

// The product is formed in 64 bits, because up to 8,639,999 hundredths times 1193180 would
// overflow 32. One second (100) gives 18 ticks.
int32_t ClockTicks() {
  // The PC timer ran at 1193180 / 65536 ticks a second.
  return int32_t(int64_t(Centiseconds()) * 1193180 / 6553600);
}

bool FreeSpace(std::string_view dir, uint64_t* bytes) {
  std::string hp = dir.empty() ? std::string(".") : HostPath(dir);
  struct statvfs vfs;
  if (statvfs(hp.c_str(), &vfs) != 0) return false;
  *bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  return true;
}

// ---------------------------------------------------------------- console

void ConsoleWrite(std::string_view text) {
  std::string& b = ConsoleBuffer();
  b.append(text);
  // Partial text is held until 64 KiB gather or a line is written.
  if (b.size() >= 65536) ConsoleFlush();
}

void ConsoleLine(std::string_view text) {
  std::string& b = ConsoleBuffer();
  b.append(text);
  b.append("\r\n");
  // Every complete line reaches the console at once, so a run that ends
  // abnormally still shows everything it reported.
  ConsoleFlush();
}

void ConsoleFlush() {
  std::string& b = ConsoleBuffer();
  int err;
  // The text is written straight to descriptor 1, bypassing stdio; a write error is ignored and
  // the text dropped.
  if (!b.empty()) WriteAll(1, b.data(), b.size(), &err);
  b.clear();
}

void Exit(int code) {
  ConsoleFlush();
  CloseAll();
  // _exit skips static destructors and atexit handlers, so the console and files are flushed and
  // closed first. Only the low 8 bits of the code survive, so 261 exits with 5.
  _exit(code & 0xFF);
}

// ---------------------------------------------------------------- testing

void SetFaultHook(FaultHook hook) { g_fault_hook = hook; }

int ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    // Quota and file-size limits are reported as a full disk.
    case EFBIG:
      return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kErrPermissionDenied;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EIO:
      return kErrDeviceIo;
    case ENAMETOOLONG:
      return kErrBadFileName;
    case EEXIST:
      return kErrFileExists;
    case ENOMEM:
      return kErrOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kErrDeviceUnavailable;
    default:
      // Every other error number maps to kErrPathAccess.
      return kErrPathAccess;
  }
}

}  // namespace host
