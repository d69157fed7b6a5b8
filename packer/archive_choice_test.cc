#include "packer/archive_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host.h"
#include "common/test_support.h"

namespace satchet {
namespace {

using testing_support::ListDir;
using testing_support::TempDir;
using testing_support::WriteFile;

// Names whose opens or deletes fail.
std::string g_fail_open;
std::string g_fail_delete;

int Faults(host::Op op, std::string_view path) {
  auto ends = [&](const std::string& name) {
    return !name.empty() && path.size() >= name.size() &&
           path.substr(path.size() - name.size()) == name;
  };
  if (op == host::Op::kOpen && ends(g_fail_open))
    return host::kErrPermissionDenied;
  if (op == host::Op::kDelete && ends(g_fail_delete))
    return host::kErrPermissionDenied;
  return 0;
}

TEST(ArchiveChoiceTest, UnreadableAndUndeletableArchives) {
  struct Case {
    std::vector<std::pair<std::string, size_t>> files;
    std::string fail_open, fail_delete;
    std::string want;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      // A waiting archive that cannot be opened is passed over: it does not
      // count, not even for the sequence number.
      {{{"00000007.MO0", 5}, {"00000007.MO1", 0}},
       "00000007.MO0",
       "",
       "00000007.MO2",
       {"00000007.MO0"}},
      {{{"00000007.SA5", 5}, {"00000007.TU1", 0}},
       "00000007.SA5",
       "",
       "00000007.TU2",
       {"00000007.SA5"}},
      // An empty archive that cannot be deleted still only counts for the
      // sequence number.
      {{{"00000007.MO4", 0}},
       "",
       "00000007.MO4",
       "00000007.MO5",
       {"00000007.MO4"}},
  };
  host::SetFaultHook(Faults);
  for (const Case& c : cases) {
    TempDir tmp;
    std::vector<std::string> names;
    for (const auto& [name, size] : c.files) {
      WriteFile(tmp / name, std::string(size, 'a'));
      names.push_back(name);
    }
    g_fail_open = c.fail_open;
    g_fail_delete = c.fail_delete;
    const std::string dir = tmp.path + "/";
    EXPECT_EQ(ChooseArchive(dir, dir + "00000007", names), dir + c.want)
        << c.want;
    EXPECT_EQ(ListDir(tmp.path), c.left) << c.want;
  }
  host::SetFaultHook(nullptr);
}

}  // namespace
}  // namespace satchet
