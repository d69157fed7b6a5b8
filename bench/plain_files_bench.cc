// The baseline of the quellin benchmark: writes files of given sizes into
// given directories with plain open, write and close calls, the least any
// tosser must do to write the same messages.
//
//   build/bin/plain_files_bench MANIFEST
//
// MANIFEST holds one "path<TAB>size" line per file, in the order to write.
// Each file is written in one write call from a buffer of its size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plain_files_bench MANIFEST\n");
    return 2;
  }
  std::ifstream manifest(argv[1]);
  std::string line;
  std::vector<char> data;
  while (std::getline(manifest, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string path = line.substr(0, tab);
    const size_t size = std::stoul(line.substr(tab + 1));
    if (data.size() < size) data.resize(size, 'x');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || write(fd, data.data(), size) != ssize_t(size) ||
        close(fd) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
