// The baseline of the quellin benchmark: writes files of given sizes into
// given directories with plain open, write and close calls, the least any
// tosser must do to write the same messages.
//
//   build/bin/plain_files_bench MANIFEST [--syncfs]
//
// MANIFEST holds one "path<TAB>size" line per file, in the order to write.
// Each file is written in one write call from a buffer of its size.  With
// --syncfs the file system of the first file is synced at the end, as a
// tosser does before it deletes its inbound file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plain_files_bench MANIFEST [--syncfs]\n");
    return 2;
  }
  const bool sync_at_end = argc > 2 && std::string(argv[2]) == "--syncfs";
  std::ifstream manifest(argv[1]);
  std::string line;
  std::string first;
  std::vector<char> data;
  while (std::getline(manifest, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string path = line.substr(0, tab);
    if (first.empty()) first = path;
    const size_t size = std::stoul(line.substr(tab + 1));
    if (data.size() < size) data.resize(size, 'x');
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || write(fd, data.data(), size) != ssize_t(size) ||
        close(fd) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  if (sync_at_end && !first.empty()) {
    const int fd = open(first.c_str(), O_RDONLY);
    if (fd < 0 || syncfs(fd) != 0) {
      std::perror(first.c_str());
      return 1;
    }
    close(fd);
  }
  return 0;
}
