/*
 * Whole-file operations on user paths. Each maps the user path to a host path with HostPath or
 * HostPathNoting, and then calls the POSIX functions. Delete, rename and sync first ask the fault
 * hook whether to fail. Each change to a directory is bracketed by BeforeChange/AfterChange or
 * BeforeRename/AfterRename, so the directory cache learns of it. The call before a change is
 * skipped when the path lookup has already left the listing current. RenameFile and ReplaceFile
 * share MoveFile, which uses a plain rename to replace and RenameNoReplace otherwise. ErrorForPath
 * turns system errors into the host's error numbers, and EEXIST becomes kErrFileExists.
 */
#include "common/host_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/host_dir_cache.h"
#include "common/host_errors.h"
#include "common/host_paths.h"

namespace host {

namespace {

using internal::AfterChange;
using internal::BeforeChange;
using internal::ErrorForPath;

// Renames without ever replacing another file: in one step where the file
// system can (renameat2 with RENAME_NOREPLACE), else by a hard link, which
// fails when the name exists, and the removal of the old name.  Only on file
// systems without hard links does it come down to a check and a rename.
int RenameNoReplace(const std::string& hf, const std::string& ht) {
  // RENAME_NOREPLACE makes the existence check and the rename one step. EINVAL or ENOSYS mean this
  // file system or kernel cannot do it, so a fallback follows; any other errno, EEXIST among them,
  // is the answer.
  if (::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st;
  // A directory cannot be hard-linked, so the source's type decides whether the link step is
  // tried.
  if (::lstat(hf.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // link fails with EEXIST when the target name exists, so it never replaces. If the old name
    // cannot then be removed, the new link is dropped again, leaving the file under one name only,
    // and the unlink error is returned.
    if (::link(hf.c_str(), ht.c_str()) == 0) {
      if (::unlink(hf.c_str()) == 0) return 0;
      const int e = errno;
      ::unlink(ht.c_str());
      return e;
    }
    // EPERM, EOPNOTSUPP and EXDEV mean links cannot be made here, so the last step runs; any other
    // error ends the rename.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV) return errno;
  }
  // Last step, for directories and file systems without links: an existing target gives EEXIST,
  // else a plain rename.
  if (::lstat(ht.c_str(), &st) == 0) return EEXIST;
  return ::rename(hf.c_str(), ht.c_str()) == 0 ? 0 : errno;
}

// Renames `from` to `to`; an existing `to` is replaced only when `replace`.
bool MoveFile(std::string_view from, std::string_view to, bool replace,
              int* err) {
  *err = 0;
  if (from.empty() || to.empty()) {
    *err = kErrBadFileName;
    return false;
  }
  // The null device on either side is refused with path-access before any lookup.
  if (IsNullDevice(from) || IsNullDevice(to)) {
    *err = kErrPathAccess;
    return false;
  }
  std::string hf = HostPath(from);
  std::string ht = HostPath(to);
  struct stat sf, st;
  // The source must exist, and its error is judged against the source path.
  if (lstat(hf.c_str(), &sf) != 0) {
    *err = ErrorForPath(errno, hf);
    return false;
  }
  // On a file system that ignores letter case, a name that differs only in
  // case is the same file: renaming it changes the spelling.
  const bool same = lstat(ht.c_str(), &st) == 0 && st.st_dev == sf.st_dev &&
                    st.st_ino == sf.st_ino;
  // The hook is consulted after the lookups and just before the rename; a test hook creates the
  // target at this moment.
  if (int e = internal::InjectedFault(Op::kRename, from)) {
    *err = e;
    return false;
  }
  // The lookups above leave time for another program to change the
  // directories: their listings are made current right before the rename.
  internal::BeforeRename(hf, ht);
  int e = 0;
  // rename(2) replaces an existing target in one step. When source and target are one file, the
  // no-replace path would find the target existing, so a plain rename changes only the spelling.
  if (replace || same) {
    if (::rename(hf.c_str(), ht.c_str()) != 0) e = errno;
  } else {
    e = RenameNoReplace(hf, ht);
  }
  if (e != 0) {
    *err =
        e == EEXIST ? kErrFileExists : ErrorForPath(e, e == ENOENT ? ht : hf);
    return false;
  }
  internal::AfterRename(hf, ht);
  return true;
}

}  // namespace

bool DeleteFile(std::string_view path, int* err) {
  *err = 0;
  // The fault hook runs before the argument checks, so it can fail even an empty path.
  if (int e = internal::InjectedFault(Op::kDelete, path)) {
    *err = e;
    return false;
  }
  if (path.empty() || IsNullDevice(path)) {
    *err = path.empty() ? kErrBadFileName : kErrPathAccess;
    return false;
  }
  internal::PathNote note;
  // The noting lookup reports whether it left the directory listing current, so the BeforeChange
  // below is skipped then.
  std::string hp = internal::HostPathNoting(path, &note);
  struct stat st;
  // A directory is refused with path-access instead of being passed to unlink.
  if (lstat(hp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *err = kErrPathAccess;
    return false;
  }
  if (!note.listing_current) BeforeChange(hp);
  if (::unlink(hp.c_str()) != 0) {
    *err = ErrorForPath(errno, hp);
    return false;
  }
  // AfterChange gets false here; it gets true where an entry is created (MakeDirectory, linking an
  // unnamed file).
  AfterChange(hp, false);
  return true;
}

bool RenameFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, false, err);
}

bool RenameOpenFile(File* f, std::string_view to, int* err) {
  *err = 0;
  // A closed record or the null device cannot be renamed. An empty target gives bad-file-name and
  // any other refusal gives path-access.
  if (f->fd < 0 || f->null_device || to.empty() || IsNullDevice(to)) {
    *err = to.empty() ? kErrBadFileName : kErrPathAccess;
    return false;
  }
  // The hook is keyed by the file's current name, not the target.
  if (int e = internal::InjectedFault(Op::kRename, f->name)) {
    *err = e;
    return false;
  }
  internal::PathNote note;
  std::string ht = internal::HostPathNoting(to, &note);
  if (f->unnamed) {
    if (!note.listing_current) BeforeChange(ht);
    // With AT_SYMLINK_FOLLOW, linking /proc/self/fd/N links the file the descriptor refers to.
    // That is how a file without a name gets one, and linkat fails with EEXIST rather than replace
    // a file.
    const std::string proc = "/proc/self/fd/" + std::to_string(f->fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, ht.c_str(),
                 AT_SYMLINK_FOLLOW) != 0) {
      *err = errno == EEXIST ? kErrFileExists : ErrorForPath(errno, ht);
      return false;
    }
    AfterChange(ht, true);
    // Now named, the file goes through the rename branch on a later RenameOpenFile.
    f->unnamed = false;
  } else {
    // The record already holds the source's host path, so the source is not looked up again.
    if (!note.listing_current) internal::BeforeRename(f->host_path, ht);
    if (int e = RenameNoReplace(f->host_path, ht)) {
      *err = e == EEXIST ? kErrFileExists : ErrorForPath(e, ht);
      return false;
    }
    internal::AfterRename(f->host_path, ht);
  }
  // The record takes both new names, so later renames start from the new place.
  f->name = std::string(to);
  f->host_path = std::move(ht);
  return true;
}

bool ReplaceFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, true, err);
}

bool FileMissing(std::string_view path) {
  if (path.empty()) return true;
  if (IsNullDevice(path)) {
    // The null device exists wherever its directory does. It counts as missing only when a
    // directory part is given and is not a directory, so a bare "nul" is never missing.
    std::string dir = internal::UserDirPart(path);
    return !dir.empty() && !internal::HostIsDir(HostPath(dir));
  }
  struct stat st;
  return stat(HostPath(path).c_str(), &st) != 0;
}

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return true;
  return internal::HostIsDir(HostPath(path));
}

void ForgetListing(std::string_view dir) {
  struct stat st;
  const std::string host_dir = dir.empty() ? "." : HostPath(dir);
  // Only a path that is a directory passes its stat to the cache; anything else is ignored.
  if (stat(host_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    internal::ForgetListing(st);
  }
}

bool IsRegularFile(std::string_view path) {
  if (path.empty() || IsNullDevice(path)) return false;
  struct stat st;
  return stat(HostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(std::string_view path) {
  if (path.empty()) return -1;
  struct stat st;
  if (stat(HostPath(path).c_str(), &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool StampFile(std::string_view path, FileStamp* stamp) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(HostPath(path).c_str(), &st) != 0) return false;
  stamp->size = int64_t(st.st_size);
  stamp->mtime_ns =
      int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
  stamp->device = uint64_t(st.st_dev);
  stamp->inode = uint64_t(st.st_ino);
  return true;
}

int DeleteUnlockedFiles(std::string_view dir, std::string_view prefix,
                        std::string_view suffix) {
  const std::string hd = dir.empty() ? std::string(".") : HostPath(dir);
  DIR* d = ::opendir(hd.c_str());
  // An unreadable directory deletes nothing and gives 0.
  if (d == nullptr) return 0;
  std::vector<std::string> names;
  // Names are gathered first and deleted only after the listing is closed, so the unlinks cannot
  // disturb readdir.
  while (struct dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    // The length check keeps prefix and suffix from overlapping: prefix "ab" with suffix "bc"
    // matches "abc" at both ends, but 3 < 4, so it is skipped.
    if (name.size() >= prefix.size() + suffix.size() &&
        name.starts_with(prefix) && name.ends_with(suffix)) {
      names.emplace_back(name);
    }
  }
  ::closedir(d);
  int deleted = 0;
  for (const std::string& name : names) {
    const std::string hp = internal::JoinHost(hd, name);
    // With O_NOFOLLOW a symbolic link fails to open and is left alone, as is any file that cannot
    // be opened.
    const int fd = ::open(hp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // Locked here: no writer holds it.  Deleted only while it is still the
    // file under that name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(hp.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      // The lock stays held across the unlink, and the close below releases it.
      BeforeChange(hp);
      if (::unlink(hp.c_str()) == 0) {
        AfterChange(hp, false);
        ++deleted;
      }
    }
    ::close(fd);
  }
  return deleted;
}

bool MakeDirectory(std::string_view path, int* err) {
  *err = 0;
  std::string hp = HostPath(path);
  BeforeChange(hp);
  // Mode 0777 is narrowed by the process umask.
  if (::mkdir(hp.c_str(), 0777) != 0) {
    *err = ErrorForPath(errno, hp);
    return false;
  }
  AfterChange(hp, true);
  return true;
}

bool FreeSpace(std::string_view dir, uint64_t* bytes) {
  std::string hp = dir.empty() ? std::string(".") : HostPath(dir);
  struct statvfs vfs;
  if (statvfs(hp.c_str(), &vfs) != 0) return false;
  *bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  return true;
}

bool FileAgeSeconds(std::string_view path, int64_t* seconds) {
  struct stat st;
  struct timespec now;
  if (path.empty() || stat(HostPath(path).c_str(), &st) != 0 ||
      clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return false;
  }
  *seconds = int64_t{now.tv_sec} - int64_t{st.st_mtim.tv_sec};
  return true;
}

bool SyncFileSystems(const std::vector<std::string>& dirs, int* err) {
  *err = 0;
  // The devices already synced, so that directories on one file system cost one syncfs: the
  // current directory, "dir" and "dir/" on one device give a single call.
  std::vector<dev_t> synced;
  for (const std::string& dir : dirs) {
    // The hook is asked for each directory, before it is opened.
    if (int e = internal::InjectedFault(Op::kSync, dir)) {
      *err = e;
      return false;
    }
    const std::string hp = dir.empty() ? std::string(".") : HostPath(dir);
    // O_DIRECTORY makes a path that is not a directory fail here.
    const int fd = ::open(hp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      *err = ErrorForPath(errno, hp);
      if (fd >= 0) ::close(fd);
      return false;
    }
    bool ok = true;
    if (std::find(synced.begin(), synced.end(), st.st_dev) == synced.end()) {
      ok = ::syncfs(fd) == 0;
      if (ok) synced.push_back(st.st_dev);
    }
    // errno is saved before close, which may overwrite it.
    const int e = errno;
    ::close(fd);
    if (!ok) {
      *err = ErrorForPath(e, hp);
      return false;
    }
  }
  return true;
}

}  // namespace host
