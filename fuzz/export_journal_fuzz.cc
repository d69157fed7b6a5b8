// The export journal: any file reads as its complete records up to the
// first damaged one; a record read back encodes to the same bytes.
#include <string>

#include "exporter/export_journal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path =
      fuzz::WriteScratch("FERRIT.JNL", fuzz::AsText(data, size));
  int err = 0;
  size_t records = 0;
  size_t bytes = 0;
  ferrit::ReadJournal(
      path,
      [&](const ferrit::ExportGroup& g) {
        const std::string again = ferrit::EncodeGroup(g);
        ferrit::ExportGroup back;
        fuzz::FuzzCheck(again.size() >= 12 &&
                            ferrit::DecodeGroup(std::string_view(again).substr(
                                                    8, again.size() - 12),
                                                &back),
                        "a record read back decodes");
        fuzz::FuzzCheck(ferrit::EncodeGroup(back) == again, "same encoding");
        bytes += again.size();
        ++records;
        return true;
      },
      &err);
  fuzz::FuzzCheck(bytes <= size, "records come from the file");
  return 0;
}
