/* The crash shim: a library preloaded (LD_PRELOAD) into a built program by
 * the crash tests, never linked into the programs themselves.  It counts the
 * calls of the process that change files and kills the process with SIGKILL
 * at a chosen one, so a test can stop a program at any step of its work and
 * look at what a rerun makes of what it left.
 *
 * The kinds of calls counted (CRASH_CALLS, comma separated; all of them when
 * unset):
 *   write      write, pwrite, pwrite64, writev (not on descriptors 0 to 2:
 *              the console changes no file)
 *   rename     rename, renameat, renameat2
 *   link       link, linkat
 *   unlink     unlink, unlinkat
 *   truncate   truncate, ftruncate
 *   fsync, fdatasync, syncfs
 *
 * Settings, read only here, from the environment:
 *   CRASH_AT=N          SIGKILL right before the N-th counted call (from 1);
 *                       unset or 0: never
 *   CRASH_TORN=1        when that call is a write of two bytes or more, its
 *                       first half is written before the kill (a torn write)
 *   CRASH_COUNT_FILE=p  when the process exits, the number of counted calls
 *                       it made is written to p in decimal
 *
 * At load the shim takes LD_PRELOAD and its own settings out of the
 * environment, so programs the target starts run unwatched.  The shim's own
 * writes go straight to the system and are not counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

enum {
  kWrite = 1 << 0,
  kRename = 1 << 1,
  kLink = 1 << 2,
  kUnlink = 1 << 3,
  kTruncate = 1 << 4,
  kFsync = 1 << 5,
  kFdatasync = 1 << 6,
  kSyncfs = 1 << 7,
};

static const struct {
  const char* name;
  int kind;
} kKinds[] = {
    {"write", kWrite},         {"rename", kRename},     {"link", kLink},
    {"unlink", kUnlink},       {"truncate", kTruncate}, {"fsync", kFsync},
    {"fdatasync", kFdatasync}, {"syncfs", kSyncfs},
};

static int g_kinds = ~0;
static long g_at = 0;
static int g_torn = 0;
static long g_count = 0;
static char g_count_file[4096];

static int ParseKinds(const char* text) {
  int kinds = 0;
  const char* p = text;
  while (*p != '\0') {
    const char* end = strchr(p, ',');
    size_t n = end == NULL ? strlen(p) : (size_t)(end - p);
    for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
      if (strlen(kKinds[i].name) == n && strncmp(kKinds[i].name, p, n) == 0) {
        kinds |= kKinds[i].kind;
      }
    }
    p += n;
    if (*p == ',') ++p;
  }
  return kinds;
}

__attribute__((constructor)) static void Load(void) {
  const char* calls = getenv("CRASH_CALLS");
  const char* at = getenv("CRASH_AT");
  const char* torn = getenv("CRASH_TORN");
  const char* count_file = getenv("CRASH_COUNT_FILE");
  if (calls != NULL) g_kinds = ParseKinds(calls);
  if (at != NULL) g_at = strtol(at, NULL, 10);
  g_torn = torn != NULL && strcmp(torn, "1") == 0;
  if (count_file != NULL && strlen(count_file) < sizeof g_count_file) {
    strcpy(g_count_file, count_file);
  }
  unsetenv("LD_PRELOAD");
  unsetenv("CRASH_CALLS");
  unsetenv("CRASH_AT");
  unsetenv("CRASH_TORN");
  unsetenv("CRASH_COUNT_FILE");
}

static void WriteCount(void) {
  if (g_count_file[0] == '\0') return;
  char text[32];
  int n = snprintf(text, sizeof text, "%ld\n", g_count);
  int fd = (int)syscall(SYS_openat, AT_FDCWD, g_count_file,
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  syscall(SYS_write, fd, text, (size_t)n);
  syscall(SYS_close, fd);
}

__attribute__((destructor)) static void Unload(void) { WriteCount(); }

/* Counts a call of `kind`; true when it is the one to die at. */
static int Due(int kind) {
  if ((g_kinds & kind) == 0) return 0;
  ++g_count;
  return g_at > 0 && g_count == g_at;
}

static void Die(void) {
  syscall(SYS_kill, (pid_t)syscall(SYS_getpid), SIGKILL);
  for (;;) pause();
}

/* The next definition of `name` (the C library's), looked up once. */
#define REAL(name)                                                  \
  ({                                                                \
    static __typeof__(&name) real_##name;                           \
    if (real_##name == NULL) real_##name = dlsym(RTLD_NEXT, #name); \
    real_##name;                                                    \
  })

void _exit(int status) {
  WriteCount();
  syscall(SYS_exit_group, status);
  for (;;) pause();
}

ssize_t write(int fd, const void* buf, size_t n) {
  if (fd > 2 && Due(kWrite)) {
    if (g_torn && n >= 2) syscall(SYS_write, fd, buf, n / 2);
    Die();
  }
  return REAL(write)(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  if (fd > 2 && Due(kWrite)) {
    if (g_torn && n >= 2) syscall(SYS_pwrite64, fd, buf, n / 2, offset);
    Die();
  }
  return REAL(pwrite)(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  if (fd > 2 && Due(kWrite)) {
    if (g_torn && n >= 2) syscall(SYS_pwrite64, fd, buf, n / 2, offset);
    Die();
  }
  return REAL(pwrite64)(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  if (fd > 2 && Due(kWrite)) {
    if (g_torn && count > 0 && iov[0].iov_len >= 2) {
      syscall(SYS_write, fd, iov[0].iov_base, iov[0].iov_len / 2);
    }
    Die();
  }
  return REAL(writev)(fd, iov, count);
}

int rename(const char* from, const char* to) {
  if (Due(kRename)) Die();
  return REAL(rename)(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (Due(kRename)) Die();
  return REAL(renameat)(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to,
              unsigned int flags) {
  if (Due(kRename)) Die();
  return REAL(renameat2)(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
  if (Due(kLink)) Die();
  return REAL(link)(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to,
           int flags) {
  if (Due(kLink)) Die();
  return REAL(linkat)(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  if (Due(kUnlink)) Die();
  return REAL(unlink)(path);
}

int unlinkat(int dir, const char* path, int flags) {
  if (Due(kUnlink)) Die();
  return REAL(unlinkat)(dir, path, flags);
}

int truncate(const char* path, off_t length) {
  if (Due(kTruncate)) Die();
  return REAL(truncate)(path, length);
}

int ftruncate(int fd, off_t length) {
  if (Due(kTruncate)) Die();
  return REAL(ftruncate)(fd, length);
}

int fsync(int fd) {
  if (Due(kFsync)) Die();
  return REAL(fsync)(fd);
}

int fdatasync(int fd) {
  if (Due(kFdatasync)) Die();
  return REAL(fdatasync)(fd);
}

int syncfs(int fd) {
  if (Due(kSyncfs)) Die();
  return REAL(syncfs)(fd);
}
