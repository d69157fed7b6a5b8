#include "common/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/host_dir_cache.h"
#include "common/host_errors.h"
#include "common/host_paths.h"

namespace host {

namespace internal {

bool WriteAll(int fd, const char* data, size_t n, int* err) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      *err = ErrorFromErrno(errno);
      return false;
    }
    if (w == 0) {
      *err = kErrDiskFull;
      return false;
    }
    data += w;
    n -= size_t(w);
  }
  return true;
}

namespace {
bool g_unnamed_allowed = true;
}  // namespace

void AllowUnnamedFiles(bool allowed) { g_unnamed_allowed = allowed; }
bool UnnamedFilesAllowed() { return g_unnamed_allowed; }

}  // namespace internal

namespace {

using internal::InjectedFault;
using internal::WriteAll;

std::vector<File*>& OpenFiles() {
  static auto* files = new std::vector<File*>();
  return *files;
}

void Register(File* f) { OpenFiles().push_back(f); }

void Unregister(File* f) {
  auto& v = OpenFiles();
  auto it = std::find(v.begin(), v.end(), f);
  if (it != v.end()) v.erase(it);
}

int OpenFlags(OpenMode mode) {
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
    case OpenMode::kReadWriteExisting:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  return flags;
}

// An existing file opened without creating it: when every component of
// its path is written as it is named, it is the file the lookup without
// regard to case would find, so it opens without the lookup.  -1 when the
// lookup is needed: *as_written is then the path tried ("" when none was:
// its directory names its files in another case).
int OpenAsWritten(std::string_view path, int flags, std::string* as_written) {
  *as_written = internal::HostPathAsWritten(path);
  std::string dir;
  std::string name;
  internal::SplitHost(*as_written, &dir, &name);
  if (internal::NamesInAnotherCase(dir)) {
    as_written->clear();
    return -1;
  }
  return ::open(as_written->c_str(), flags, 0666);
}

// After a lookup found `found` where `as_written` was not: when the two
// differ, the directory names its files in another case, and later opens
// there go to the lookup at once.
void NoteLookup(const std::string& as_written, const std::string& found) {
  if (as_written.empty() || as_written == found) return;
  std::string dir;
  std::string name;
  internal::SplitHost(as_written, &dir, &name);
  internal::NoteNamesInAnotherCase(dir);
}

}  // namespace

namespace {

// Closes *f when it is open and empties it for a new open of `name`.
void Reset(File* f, std::string_view name) {
  if (f->fd >= 0) {
    int ignored;
    Close(f, &ignored);
  }
  f->fd = -1;
  f->null_device = false;
  f->unnamed = false;
  f->name = std::string(name);
  f->host_path.clear();
  f->wbuf.clear();
  f->wused = 0;
  f->unsynced_dir.clear();
}

}  // namespace

bool OpenUnnamed(std::string_view dir, File* f, int* err, size_t buffer_size) {
  *err = 0;
  Reset(f, dir);
  // An unnamed file is named by linking it through /proc.
  static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
  if (!linkable || !internal::UnnamedFilesAllowed()) return false;
  if (int e = InjectedFault(Op::kOpen, dir)) {
    *err = e;
    return false;
  }
  const std::string hd = dir.empty() ? std::string(".") : HostPath(dir);
  const int fd = ::open(hd.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A file system (or an older system) without unnamed files.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
    *err = errno == ENOENT ? kErrPathNotFound : ErrorFromErrno(errno);
    return false;
  }
  f->fd = fd;
  f->unnamed = true;
  f->unsynced_dir = hd;
  if (buffer_size > 0) f->wbuf.resize(buffer_size);
  Register(f);
  return true;
}

bool Open(std::string_view path, OpenMode mode, File* f, int* err,
          size_t buffer_size) {
  *err = 0;
  Reset(f, path);
  if (path.empty()) {
    *err = kErrBadFileName;
    return false;
  }
  if (int e = InjectedFault(Op::kOpen, path)) {
    *err = e;
    return false;
  }
  int flags = OpenFlags(mode);
  std::string hp;
  internal::PathNote note;
  int fd = -1;
  if (IsNullDevice(path)) {
    std::string dir = internal::UserDirPart(path);
    if (!dir.empty() && !internal::HostIsDir(HostPath(dir))) {
      *err = kErrPathNotFound;
      return false;
    }
    hp = "/dev/null";
    flags &= ~(O_CREAT | O_TRUNC | O_EXCL);
    f->null_device = true;
  }
  const bool creates = (flags & O_CREAT) != 0;
  std::string as_written;
  if (!creates && !f->null_device) {
    fd = OpenAsWritten(path, flags, &as_written);
    if (fd >= 0) hp = as_written;
  }
  if (fd < 0) {
    if (!f->null_device) {
      hp = internal::HostPathNoting(path, &note);
      NoteLookup(as_written, hp);
    }
    if (creates && !note.listing_current) internal::BeforeChange(hp);
    fd = ::open(hp.c_str(), flags, 0666);
  }
  if (fd < 0) {
    *err = internal::ErrorForPath(errno, hp);
    return false;
  }
  // Only an open for reading alone can open a directory: the system
  // refuses one for writing.
  struct stat st;
  if ((flags & O_ACCMODE) == O_RDONLY && fstat(fd, &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    ::close(fd);
    *err = kErrPathAccess;
    return false;
  }
  if (creates && !f->null_device) {
    // Opening a name the listing holds adds none.
    if (!note.listed) internal::AfterChange(hp, true);
    std::string name;
    internal::SplitHost(hp, &f->unsynced_dir, &name);
  }
  f->fd = fd;
  f->host_path = std::move(hp);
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
  if (int e = InjectedFault(Op::kRead, f->name)) {
    *err = e;
    return false;
  }
  while (true) {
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
  f->wused = 0;
  return WriteAll(f->fd, f->wbuf.data(), n, err);
}

bool Write(File* f, const char* data, size_t n, int* err) {
  *err = 0;
  if (f->fd < 0) {
    *err = kErrBadFileName;
    return false;
  }
  if (int e = InjectedFault(Op::kWrite, f->name)) {
    *err = e;
    return false;
  }
  size_t cap = f->wbuf.size();
  if (cap == 0) return WriteAll(f->fd, data, n, err);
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
  if (!Flush(f, err)) return false;
  if (lseek(f->fd, off_t(offset), SEEK_SET) < 0) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool Sync(File* f, int* err) {
  if (!Flush(f, err)) return false;
  if (f->null_device) return true;
  if (int e = InjectedFault(Op::kSync, f->name)) {
    *err = e;
    return false;
  }
  // Special files (devices, pipes) cannot be synced and need not be.
  if (::fdatasync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  if (!f->unsynced_dir.empty()) {
    int dir =
        ::open(f->unsynced_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      *err = ErrorFromErrno(errno);
      return false;
    }
    const bool ok = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS;
    const int e = errno;
    ::close(dir);
    if (!ok) {
      *err = ErrorFromErrno(e);
      return false;
    }
    f->unsynced_dir.clear();
  }
  return true;
}

bool TakeModeAndOwner(const File& from, File* to, int* err) {
  *err = 0;
  struct stat st;
  if (::fstat(from.fd, &st) != 0) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  // The owner first: a change of owner may clear the set-id bits.  Without
  // the right to give the file away, the group alone may still be allowed.
  const bool given = ::fchown(to->fd, st.st_uid, st.st_gid) == 0 ||
                     ::fchown(to->fd, uid_t(-1), st.st_gid) == 0;
  static_cast<void>(given);  // otherwise left as the process created it
  if (::fchmod(to->fd, st.st_mode & 07777) != 0) {
    *err = ErrorFromErrno(errno);
    return false;
  }
  return true;
}

bool Truncate(File* f, int64_t length, int* err) {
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
  if (!Flush(f, &err)) return -1;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return -1;
  return f->null_device ? 0 : int64_t(st.st_size);
}

bool IdentityOf(const File& f, FileIdentity* id) {
  struct stat st;
  if (f.fd < 0 || f.null_device || fstat(f.fd, &st) != 0) return false;
  id->device = uint64_t(st.st_dev);
  id->inode = uint64_t(st.st_ino);
  return true;
}

LockResult LockExclusive(File* f, int* err) {
  *err = 0;
  if (f->fd < 0 || f->null_device) {
    *err = kErrBadFileName;
    return LockResult::kFailed;
  }
  while (::flock(f->fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockResult::kBusy;
    *err = ErrorFromErrno(errno);
    return LockResult::kFailed;
  }
  return LockResult::kLocked;
}

bool Close(File* f, int* err) {
  *err = 0;
  if (f->fd < 0) return true;
  bool ok = Flush(f, err);
  if (::close(f->fd) != 0 && ok) {
    ok = false;
    *err = ErrorFromErrno(errno);
  }
  f->fd = -1;
  f->unnamed = false;
  f->wbuf.clear();
  f->wused = 0;
  f->unsynced_dir.clear();
  Unregister(f);
  return ok;
}

void CloseAll() {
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

}  // namespace host
