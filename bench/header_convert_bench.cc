// Converts single header lines of growing length, built to make the header
// conversion work hardest (a References line of adjacent identifiers, long
// Keywords and Path lines, a From value in nested parentheses, a To value of
// empty addresses), and prints the time per MiB for each: with every line
// read and folded in one pass, the time per MiB stays flat as lines grow.
//
//   build/bin/header_convert_bench [max_mib]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tosser/header_convert.h"

namespace {

std::string Repeated(std::string head, std::string_view unit, size_t size) {
  while (head.size() < size) head += unit;
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t max_mib = argc > 1 ? size_t(std::atoi(argv[1])) : 8;
  quellin::HeaderRules rules;
  rules.keep_path = true;
  std::printf("kind        MiB  seconds/MiB\n");
  for (size_t mib = 1; mib <= max_mib; mib *= 2) {
    const size_t size = mib << 20;
    const std::string nested(size / 2, '(');
    const struct {
      const char* name;
      quellin::ArticleKind kind;
      std::string line;
    } cases[] = {
        {"references", quellin::ArticleKind::kNews,
         Repeated("References: ", "<a@b>", size)},
        {"keywords", quellin::ArticleKind::kNews,
         Repeated("Keywords: ", "word ", size)},
        {"path", quellin::ArticleKind::kNews,
         Repeated("Path: ", "site!", size)},
        {"from", quellin::ArticleKind::kNews,
         "From: " + nested + "x" + std::string(size / 2, ')')},
        {"to", quellin::ArticleKind::kMail, "To: " + std::string(size, ',')},
    };
    for (const auto& c : cases) {
      gw::HeaderStore store;
      store.lines = {c.line};
      store.count = 1;
      quellin::TosserArticle article;
      quellin::ResetArticle(&article, c.kind);
      article.headers = &store;
      const auto start = std::chrono::steady_clock::now();
      quellin::ConvertHeaders(rules, &article, nullptr);
      const double s = std::chrono::duration<double>(
                           std::chrono::steady_clock::now() - start)
                           .count();
      std::printf("%-10s %4zu  %.4f\n", c.name, mib, s / double(mib));
    }
  }
  return 0;
}
