// The host layer: the only code of the suite that talks to the operating
// system.  It gives the programs the DOS services they were written for,
// each in a header of its own, all gathered here:
//   * common/host_errors.h    error numbers and the fault seam for tests;
//   * common/host_paths.h     user paths, drives, case and the null device;
//   * common/host_dir_cache.h the directory listings behind case lookups
//                             (the layer's own);
//   * common/host_files.h     open files, read and written in blocks;
//   * common/host_fs.h        delete, rename, replace, existence, free space;
//   * common/host_wildcard.h  DOS wildcard matching;
//   * common/host_search.h    directory search;
//   * common/host_programs.h  running programs, command tail, environment;
//   * common/host_clock.h     local time and timers;
//   * common/host_console.h   console output and the end of the process.
#ifndef COMMON_HOST_H_
#define COMMON_HOST_H_

#include "common/host_clock.h"
#include "common/host_console.h"
#include "common/host_errors.h"
#include "common/host_files.h"
#include "common/host_fs.h"
#include "common/host_paths.h"
#include "common/host_programs.h"
#include "common/host_search.h"
#include "common/host_wildcard.h"

#endif  // COMMON_HOST_H_
