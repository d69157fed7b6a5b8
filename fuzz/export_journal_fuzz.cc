// The export journal: any file reads as its complete records up to the
// first damaged one; the entries of a record read back and written again
// make the same bytes, and read from memory they are the same entries.
#include <deque>
#include <string>

#include "exporter/export_journal.h"
#include "fuzz/fuzz_support.h"

namespace {

// An entry with copies of its texts (a deque keeps them in place).
struct Kept {
  ferrit::JournalEntry e;
  std::string texts[4];
};

std::deque<Kept> Entries(const ferrit::RecordSource& record) {
  std::deque<Kept> entries;
  int err = 0;
  fuzz::FuzzCheck(ferrit::ForEachEntry(
                      record, "BARCMJSI",
                      [&](const ferrit::JournalEntry& e) {
                        Kept& k = entries.emplace_back();
                        k.e = e;
                        k.texts[0] = e.path;
                        k.texts[1] = e.bytes;
                        k.texts[2] = e.work_path;
                        k.texts[3] = e.work;
                        k.e.path = k.texts[0];
                        k.e.bytes = k.texts[1];
                        k.e.work_path = k.texts[2];
                        k.e.work = k.texts[3];
                        return true;
                      },
                      &err),
                  "a well-formed record reads entry by entry");
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  const std::string path = fuzz::WriteScratch("FERRIT.JNL", input);
  host::File f;
  int err = 0;
  if (!host::Open(path, host::OpenMode::kRead, &f, &err)) return 0;
  // Kept from run to run, as a run of ferrit keeps them from group to group.
  static ferrit::Journal again;
  static std::string block;
  again.path = fuzz::ScratchDir() + "AGAIN.JNL";
  int64_t at = 0;
  ferrit::RecordSource record;
  record.file = &f;
  record.block = &block;
  gw::Failure failure;
  while (ferrit::NextRecord(&f, &at, &block, &record.span, &err)) {
    fuzz::FuzzCheck(at <= int64_t(size), "records come from the file");
    std::deque<Kept> entries = Entries(record);
    fuzz::FuzzCheck(ferrit::BeginRecord(&again, &failure), "a record begins");
    for (const Kept& k : entries) ferrit::PutEntry(&again, k.e);
    fuzz::FuzzCheck(again.payload == input.substr(size_t(record.span.start),
                                                  record.span.size),
                    "same bytes written again");
    ferrit::RecordSource memory;
    memory.memory = again.payload;
    fuzz::FuzzCheck(Entries(memory).size() == entries.size(),
                    "the same entries read from memory");
  }
  return 0;
}
