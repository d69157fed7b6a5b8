// The baseline for the ferrit benchmark: reads every message file of the
// given area directories, writes it back in place and appends its text to
// one output file, then makes one syncfs so that all of it is on the disk
// before anything counts as sent: the least work an exporter that loses
// nothing can do.
//
//   build/bin/ferrit_baseline <output file> <area directory>...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ofstream out(argv[1], std::ios::binary | std::ios::app);
  long files = 0;
  for (int i = 2; i < argc; ++i) {
    for (const auto& e : std::filesystem::directory_iterator(argv[i])) {
      if (e.path().extension() != ".msg") continue;
      std::string bytes;
      {
        std::ifstream in(e.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      {
        std::ofstream back(e.path(), std::ios::binary | std::ios::in);
        back.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
      if (bytes.size() > 190) out.write(bytes.data() + 190, bytes.size() - 190);
      ++files;
    }
  }
  out.flush();
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0 || syncfs(fd) != 0) return 1;
  close(fd);
  std::printf("%ld files\n", files);
  return out ? 0 : 1;
}
