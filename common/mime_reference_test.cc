// The MIME reader against a reference: Python's email package reads the
// same mail files (CPython's test corpus of real-world mail, and the
// messages in common/testdata/mime), and both must find the same leaf
// parts with the same decoded bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/mime_reader.h"
#include "common/test_support.h"
#include "common/text.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Hashes the bytes to 64 bits, printed as 16 lower-case hex digits, so each leaf's decoded content
// is compared by one short field.
std::string Fnv1a(std::string_view data) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : data) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  // The buffer holds 16 digits plus the terminating NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(h));
  return text;
}

// The file as Python reads it: every CR LF and lone CR a LF.
std::string UniversalNewlines(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      out += '\n';
      // A CR LF pair gives one LF: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// A line counts as a header when it is a continuation, an mbox "From " line, or has a colon after
// only printable non-blank ASCII. "Subject: x" counts, "Sub ject: x" does not. The caller never
// passes an empty line.
bool IsHeaderLine(std::string_view line) {
  if (line[0] == ' ' || line[0] == '\t' || line.substr(0, 5) == "From ") {
    return true;
  }
  for (char c : line) {
    if (c == ':') return true;
    if (static_cast<unsigned char>(c) < 33 ||
        static_cast<unsigned char>(c) > 126) {
      return false;
    }
  }
  return false;
}

// The leaf lines of one file as our reader sees it.
std::vector<std::string> OurLeaves(const std::string& path) {
  const std::string file = UniversalNewlines(testing_support::ReadFile(path));
  // The header lines run to an empty line or the first line that is none.
  std::string type, encoding, disposition, field;
  // Only the first colon splits the field, and a repeated header replaces the earlier one. Fields
  // without a colon, such as "From " lines, are ignored.
  auto take = [&] {
    const size_t colon = field.find(':');
    if (colon == std::string::npos) return;
    const std::string name = LowerCase(Trim(field.substr(0, colon)));
    const std::string value = TrimBlanks(field.substr(colon + 1));
    if (name == "content-type") type = value;
    if (name == "content-transfer-encoding") encoding = value;
    if (name == "content-disposition") disposition = value;
  };
  size_t start = 0;
  while (start < file.size()) {
    size_t lf = file.find('\n', start);
    if (lf == std::string::npos) lf = file.size();
    const std::string line = file.substr(start, lf - start);
    if (line.empty()) {
      start = lf + 1;
      break;
    }
    // The first non-header line is not consumed, so the body begins with it.
    if (!IsHeaderLine(line)) break;
    start = lf + 1;
    // A continuation is joined to its field without the removed line end.
    if (line[0] == ' ' || line[0] == '\t') {
      field += line;
      continue;
    }
    // The previous field is complete only when a new one starts. On the first call, field is empty
    // and take returns at once.
    take();
    field = line;
  }
  take();

  const std::string name = fs::path(path).filename();
  std::vector<std::string> lines;
  std::string bytes;
  MimeReader r;
  r.events.begin_multipart = [](const MimePart&) {};
  r.events.end_multipart = [](const MimePart&) {};
  r.events.begin_leaf = [&](const MimePart& p) {
    bytes.clear();
    // message/ parts are not decoded; their size and hash are printed as "-", the same in the
    // reference.
    return p.type.rfind("message/", 0) == 0 ? PartUse::kSkip : PartUse::kDecode;
  };
  r.events.data = [&](std::string_view b) { bytes.append(b); };
  r.events.end_leaf = [&](const MimePart& p, int64_t) {
    const bool message = p.type.rfind("message/", 0) == 0;
    // The reference script leaves out blanks at line ends, before each LF and at the very end, so
    // they are removed here too before hashing.
    if (p.encoding == TransferEncoding::kQuotedPrintable) {
      // See mime_leaves.py: blanks at line ends left out.
      std::string trimmed;
      for (char c : bytes) {
        if (c == '\n') {
          while (!trimmed.empty() &&
                 (trimmed.back() == ' ' || trimmed.back() == '\t')) {
            trimmed.pop_back();
          }
        }
        trimmed += c;
      }
      while (!trimmed.empty() &&
             (trimmed.back() == ' ' || trimmed.back() == '\t')) {
        trimmed.pop_back();
      }
      bytes = trimmed;
    }
    // The fields are file name, leaf index, type, charset, filename, size and hash, joined by
    // tabs. The file name is the key that groups reference lines.
    lines.push_back(name + "\t" + std::to_string(lines.size()) + "\t" + p.type +
                    "\t" + p.charset + "\t" + p.filename + "\t" +
                    (message ? "-" : std::to_string(bytes.size())) + "\t" +
                    (message ? "-" : Fnv1a(bytes)));
  };
  StartMime(&r, BodyPart(type, encoding, disposition));
  // Fed in small pieces, as lines and pieces of lines arrive.
  const std::string_view rest =
      std::string_view(file).substr(std::min(start, file.size()));
  // Pieces of 37 bytes cut lines and boundary lines at many different offsets.
  for (size_t i = 0; i < rest.size(); i += 37) {
    FeedMime(&r, rest.substr(i, 37));
  }
  FinishMime(&r);
  return lines;
}

// Absent directories are skipped. Sorting gives the script its files in a fixed order.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"/usr/lib/python3.11/test/test_email/data",
                          GATEWAY_SOURCE_DIR "/common/testdata/mime"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename();
      if (n.rfind("msg_", 0) == 0 || e.path().extension() == ".eml") {
        files.push_back(e.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(MimeReferenceTest, LeafPartsAgreeWithPythonsEmailPackage) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not installed: no reference parser";
  }
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GT(files.size(), 40u)
      << "the mail corpus is missing (Debian package libpython3.11-testsuite, "
         "installed by ./run tests)";
  std::string command =
      "python3 " GATEWAY_SOURCE_DIR "/common/testdata/mime_leaves.py";
  // Each path is wrapped in single quotes for the shell.
  for (const std::string& f : files) command += " '" + f + "'";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::map<std::string, std::vector<std::string>> reference;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // Reference lines are grouped by the text before the first tab, the file name.
    reference[line.substr(0, line.find('\t'))].push_back(line);
  }
  // A nonzero exit of the script fails the test before any comparison.
  ASSERT_EQ(0, pclose(p));
  for (const std::string& f : files) {
    const std::string name = fs::path(f).filename();
    // A file the script printed nothing for compares against an empty list, so leaves found by
    // only one side fail.
    EXPECT_EQ(reference[name], OurLeaves(f)) << f;
  }
}

}  // namespace
}  // namespace gw
