#include "common/host_fs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// Renames `from` to `to`; an existing `to` is replaced only when `replace`.
bool MoveFile(std::string_view from, std::string_view to, bool replace,
              int* err) {
  *err = 0;
  if (int e = internal::InjectedFault(Op::kRename, from)) {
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

bool DeleteFile(std::string_view path, int* err) {
  *err = 0;
  if (int e = internal::InjectedFault(Op::kDelete, path)) {
    *err = e;
    return false;
  }
  if (path.empty() || IsNullDevice(path)) {
    *err = path.empty() ? kErrBadFileName : kErrPathAccess;
    return false;
  }
  std::string hp = HostPath(path);
  struct stat st;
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

bool RenameFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, false, err);
}

bool ReplaceFile(std::string_view from, std::string_view to, int* err) {
  return MoveFile(from, to, true, err);
}

bool FileMissing(std::string_view path) {
  if (path.empty()) return true;
  if (IsNullDevice(path)) {
    std::string dir = internal::UserDirPart(path);
    return !dir.empty() && !internal::HostIsDir(HostPath(dir));
  }
  struct stat st;
  return stat(HostPath(path).c_str(), &st) != 0;
}

bool PathMissing(std::string_view path) { return FileMissing(path); }

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return true;
  return internal::HostIsDir(HostPath(path));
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

bool FreeSpace(std::string_view dir, uint64_t* bytes) {
  std::string hp = dir.empty() ? std::string(".") : HostPath(dir);
  struct statvfs vfs;
  if (statvfs(hp.c_str(), &vfs) != 0) return false;
  *bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  return true;
}

}  // namespace host
