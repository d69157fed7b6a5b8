#include "common/host_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "common/host_dir_cache.h"
#include "common/host_paths.h"

namespace host {

namespace {

FoundFile Found(const std::string& name, const struct stat& st) {
  FoundFile f;
  f.name = name;
  f.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st.st_size);
  struct tm tm;
  localtime_r(&st.st_mtim.tv_sec, &tm);
  f.year = tm.tm_year + 1900;
  f.month = tm.tm_mon + 1;
  f.day = tm.tm_mday;
  f.hour = tm.tm_hour;
  f.minute = tm.tm_min;
  f.second = tm.tm_sec;
  f.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return f;
}

}  // namespace

int FindFirst(std::string_view pattern, DirSearch* s) {
  s->matches.clear();
  s->next = 0;
  s->current = FoundFile();
  if (pattern.empty()) return -1;
  std::string dir_text = internal::UserDirPart(pattern);
  std::string name_pattern = internal::UserLastComponent(pattern);
  std::string dir = dir_text.empty() ? "." : HostPath(dir_text);
  struct stat dst;
  if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
    return kPathNotFound;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return errno == EACCES ? 5 : kPathNotFound;
  internal::DirListing fresh;
  fresh.mtime = dst.st_mtim;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    internal::AddName(&fresh, n);
    if (n[0] == '.' || name_pattern.empty()) continue;
    if (!WildcardMatch(name_pattern, n)) continue;
    struct stat st;
    if (stat(internal::JoinHost(dir, n).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    s->matches.push_back(Found(n, st));
  }
  closedir(d);
  internal::KeepListing(dst, std::move(fresh));
  std::sort(
      s->matches.begin(), s->matches.end(),
      [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return FindNext(s);
}

int FindNext(DirSearch* s) {
  if (s->next >= s->matches.size()) return kNoMoreFiles;
  s->current = s->matches[s->next++];
  return kFound;
}

}  // namespace host
