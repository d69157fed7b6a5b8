// Writes N message files into one directory through the host layer, the
// directory named in another letter case than it has on disk, and prints the
// time per file for growing N: with the directory listing cached and kept up
// to date by the run's own creates, the time per file stays flat.
//
//   build/bin/host_create_bench [max_files]
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/host.h"

int main(int argc, char** argv) {
  int max_files = argc > 1 ? std::atoi(argv[1]) : 20000;
  char tmpl[] = "/tmp/hostbench.XXXXXX";
  std::string root = mkdtemp(tmpl);
  std::printf("files  seconds  microseconds/file\n");
  for (int n = 1250; n <= max_files; n *= 2) {
    std::string dir = root + "/Area" + std::to_string(n);
    mkdir(dir.c_str(), 0777);
    std::string dos_dir = root + "\\AREA" + std::to_string(n) + "\\";
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= n; ++i) {
      host::File f;
      int err;
      std::string name = dos_dir + std::to_string(i) + ".MSG";
      if (!host::Open(name, host::OpenMode::kWrite, &f, &err)) {
        std::fprintf(stderr, "open %s failed: %d\n", name.c_str(), err);
        return 1;
      }
      host::Write(&f, "x", &err);
      host::Close(&f, &err);
    }
    double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("%5d  %7.3f  %8.2f\n", n, s, s * 1e6 / n);
  }
  std::filesystem::remove_all(root);
  return 0;
}
