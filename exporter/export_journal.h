// The export journal: how every exported message reaches Usenet exactly
// once, with a few syncs per run.
//
// Exporting a message changes several files: the article goes into the
// batch (or a KA9Q job), the message is rewritten as sent, copies go into
// other areas, the high-water marks move.  A crash between any two of
// these must neither lose the article nor send it twice.  So ferrit
// gathers the changes of a group of messages (up to kGroupBytes) in
// memory, writes them to the journal as one record and syncs it: that is
// the moment the group is exported.  Only then are the changes made, in
// place and without syncs of their own.  At the end of the run the
// batch and the areas are synced once, the Message-ID state is written
// (exporter/message_id_state.h) and the journal is deleted.
//
// A run that finds a journal finishes it first (RecoverJournal): every
// complete record is made again, which changes nothing that is already
// right.  The batch is checked against the articles of the record: when it
// is the file the record names and at least as long as it was before the
// group, its bytes from there on are compared and, unless they are the
// articles, cut back and written again.  When it is another file or
// shorter (a news transport took it away meanwhile), the articles are
// taken as gone out with it.  A KA9Q job whose text and work files are both
// gone was taken by the mail client; otherwise both are written again.  A
// record cut short by the crash was never synced, so none of its changes
// were made: it is ignored, and its messages go out in the next run.
//
// The journal, FERRIT.JNL, lives beside the batch (in the directory of
// OUTFILE, or in the current directory when OUTFILE is the null device or
// another special file) or in the KA9Q spool directory.  Paths in it are
// as the configuration gives them, so it is finished by a run with the
// same configuration from the same directory.
//
// Byte layout.  The journal is a sequence of records:
//
//   0     4  "FJRN"
//   4     4  payload length n, little-endian
//   8     n  payload: entries
//   8+n   4  CRC-32 of the payload
//
// An entry is a tag byte and its fields; numbers little-endian, a string is
// its length (4 bytes) and its bytes:
//
//   'B' batch:    path, device (8), inode (8), length before the group (8)
//   'A' articles: bytes appended to the batch
//   'R' rewrite:  message path, its whole new content
//   'C' copy:     message path, its content
//   'M' mark:     1.msg path, slot (1), value (2)
//   'J' KA9Q job: text path, text, work path, work
//   'S' sequence: SEQUENCE.SEQ path, last job number (4)
//   'I' ids:      year (2), month (1), day (1), tick (4), as in FERRIT.MID
#ifndef EXPORTER_EXPORT_JOURNAL_H_
#define EXPORTER_EXPORT_JOURNAL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "exporter/message_id_state.h"

namespace ferrit {

inline constexpr std::string_view kJournalName = "FERRIT.JNL";
// A group is written out once its entries take this many bytes.
inline constexpr size_t kGroupBytes = 2 * 1024 * 1024;

struct JournalRewrite {
  std::string path;
  std::string bytes;
};
struct JournalMark {
  std::string path;  // the area's 1.msg
  int slot = 0;
  int16_t value = 0;
};
struct JournalJob {
  std::string text_path;
  std::string text;
  std::string work_path;
  std::string work;
};

// One group of changes: one journal record.
struct ExportGroup {
  bool has_batch = false;
  std::string batch_path;
  host::FileIdentity batch_id;
  int64_t batch_length = 0;  // before the group's articles
  std::string articles;
  std::vector<JournalRewrite> rewrites;
  std::vector<JournalRewrite> copies;
  std::vector<JournalMark> marks;
  std::vector<JournalJob> jobs;
  std::string sequence_path;  // empty: no sequence file to write
  int32_t sequence = 0;
  bool has_ids = false;
  IdState ids;
};

// Bytes the group's entries take.
size_t GroupBytes(const ExportGroup& g);
// True when the group holds no change at all.
bool GroupEmpty(const ExportGroup& g);

// The record of a group, framed, and its reading.  DecodeGroup takes a
// payload (without the frame) and is false when it is not well formed.
std::string EncodeGroup(const ExportGroup& g);
bool DecodeGroup(std::string_view payload, ExportGroup* g);

// What making a group's changes came to.
struct ApplyReport {
  int messages = 0;                // rewrites made
  std::vector<std::string> taken;  // batches taken away meanwhile
};

// Makes the changes of a group, in two steps.  ApplyOutput writes the
// articles and KA9Q jobs: into `batch`, the run's batch open for appending
// (its length as the record says), or, when `recovering` (batch null),
// checked and written again as described above.  ApplyMessages rewrites
// the messages and makes the copies and marks.  A failure is fatal:
// "Error writing output file" (exit 3) for the batch, jobs and messages,
// "Can't write to file" for a mark (exit 2) or the sequence file (3).
// Copies that cannot be made are left out silently.
bool ApplyOutput(const ExportGroup& g, host::File* batch, bool recovering,
                 ApplyReport* report, gw::Failure* failure);
bool ApplyMessages(const ExportGroup& g, ApplyReport* report,
                   gw::Failure* failure);

// The directories a group changes files in, added to *dirs once each.
void NoteDirectories(const ExportGroup& g, std::vector<std::string>* dirs);
void AddDirectory(std::vector<std::string>* dirs, std::string_view path);

// The journal of a run, created on the first group.
struct Journal {
  std::string path;  // directory + FERRIT.JNL
  host::File file;
};

// Appends the record of `g` to the journal (creating it) and syncs it.
bool WriteGroup(Journal* j, const ExportGroup& g, gw::Failure* failure);

// Finishes the journal at `path` left by an interrupted run, if there is
// one: makes every complete record again, syncs what it changed (the
// file systems of `dirs` and of the paths in the records), writes the
// Message-ID state at `id_path` (raised to the latest the records hold,
// *ids updated) and deletes the journal.  Reports the recovery with one
// "+" record and each batch taken away with a "!" record.
bool RecoverJournal(std::string_view path, std::string_view id_path,
                    IdState* ids, gw::GatewayLog* log, gw::Failure* failure);

// Reads the complete records of the journal file `path` in order; stops at
// the first one cut short or damaged.  False with *err when the file
// cannot be read.  For each record, `each` is called; it returns false to
// stop.
template <typename Each>
bool ReadJournal(std::string_view path, Each each, int* err);

namespace internal {
// Reads the next record's payload from `f`; false at the end or at a
// record cut short or damaged (*err 0), or on a read failure (*err set).
bool NextRecord(host::File* f, std::string* payload, int* err);
}  // namespace internal

template <typename Each>
bool ReadJournal(std::string_view path, Each each, int* err) {
  *err = 0;
  host::File f;
  if (!host::Open(path, host::OpenMode::kRead, &f, err)) return false;
  std::string payload;
  ExportGroup g;
  while (internal::NextRecord(&f, &payload, err)) {
    g = ExportGroup();
    if (!DecodeGroup(payload, &g)) break;
    if (!each(g)) break;
  }
  return *err == 0;
}

}  // namespace ferrit

#endif  // EXPORTER_EXPORT_JOURNAL_H_
