// The export journal: how every exported message reaches Usenet exactly
// once, with a few syncs per run.
//
// Exporting a message changes several files: the article goes into the
// batch (or a KA9Q job), the message is rewritten as sent, copies go into
// other areas, the high-water marks move.  A crash between any two of
// these must neither lose the article nor send it twice.  So ferrit
// gathers the changes of a group of messages (up to kGroupBytes) as the
// entries of one journal record, made as each message is converted, then
// writes the record to the journal and syncs it: that is the moment the
// group is exported.  Only then are the changes made, from the record, in
// place and without syncs of their own: first the output (articles and
// KA9Q jobs), then the messages (rewrites, copies, marks).  At the end of
// the run the batch and the areas are synced once, the Message-ID state
// is written (exporter/message_id_state.h) and the journal is deleted.
// The record being made is the only copy of a group held in memory, so
// kGroupBytes bounds what a run holds whatever the number of messages.
//
// A run that finds a journal finishes it first (RecoverJournal, reading it
// in blocks): every complete record is made again, which changes nothing
// that is already right.  The batch is checked against the articles of the
// record: when it is the file the record names and at least as long as it
// was before the group, its bytes from there on are compared and, from the
// first article that is not there, cut back and written again.  When it is
// another file or shorter (a news transport took it away meanwhile), the
// articles are taken as gone out with it.  A KA9Q job whose text and work
// files are both gone was taken by the mail client; otherwise both are
// written again.  A record cut short by the crash was never synced, so none
// of its changes were made: it is ignored, and its messages go out in the
// next run.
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
//   8+n   4  CRC-32C of the payload (common/crc32.h)
//
// An entry is a tag byte and its fields; numbers little-endian, a string is
// its length (4 bytes) and its bytes:
//
//   'B' batch:    path, device (8), inode (8), length before the group (8)
//   'A' article:  bytes appended to the batch (one entry per article, in
//                 order, after the record's one 'B')
//   'R' rewrite:  message path, its whole new content
//   'C' copy:     message path, its content
//   'M' mark:     1.msg path, slot (1), value (2)
//   'J' KA9Q job: text path, text, work path, work
//   'S' sequence: SEQUENCE.SEQ path, last job number (4)
//   'I' ids:      year (2), month (1), day (1), tick (4), as in FERRIT.MID
#ifndef EXPORTER_EXPORT_JOURNAL_H_
#define EXPORTER_EXPORT_JOURNAL_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/gateway_log.h"
#include "common/host.h"
#include "exporter/message_id_state.h"

namespace ferrit {

inline constexpr std::string_view kJournalName = "FERRIT.JNL";
// A group is closed once its record holds this many bytes.
inline constexpr size_t kGroupBytes = 2 * 1024 * 1024;

// One entry of a record; which fields count depends on the tag.  The texts
// are views: into the record being read, or into the reader's own copies,
// valid until the next entry is read.
struct JournalEntry {
  char tag = 0;
  std::string_view path;   // B R C M S; J: the text file
  std::string_view bytes;  // A R C; J: the text
  std::string_view work_path;
  std::string_view work;     // J
  host::FileIdentity id;     // B
  int64_t batch_length = 0;  // B
  int slot = 0;              // M
  int16_t value = 0;         // M
  int32_t sequence = 0;      // S
  IdState ids;               // I
};

// The journal of a run: created with the first record.
struct Journal {
  std::string path;  // directory + FERRIT.JNL
  host::File file;
  int64_t end = 0;       // length of the complete records
  bool writing = false;  // a record is being made
  std::string payload;   // its entries
};

// Where a complete record's payload lies in a journal file.
struct RecordSpan {
  int64_t start = 0;  // offset of the payload
  uint32_t size = 0;
};

// A complete record to read: in memory, or in a journal file read through
// a block buffer.
struct RecordSource {
  std::string_view memory;
  host::File* file = nullptr;
  RecordSpan span;
  std::string* block = nullptr;
};

// Starts a record (opening the journal at the first one).  False with
// *failure when the journal cannot be opened.
bool BeginRecord(Journal* j, gw::Failure* failure);
// Adds an entry to the record being made.
void PutEntry(Journal* j, const JournalEntry& e);
// An 'A', 'R' or 'C' entry whose bytes are the pieces one after another.
void PutPieces(Journal* j, char tag, std::string_view path,
               std::initializer_list<std::string_view> pieces);
// Writes the record to the journal and syncs it.
bool EndRecord(Journal* j, gw::Failure* failure);
// Takes the record being made, or the last one written, back out: the
// journal is cut to `end` and synced, or deleted when that leaves it empty.
void DropRecord(Journal* j, int64_t end);

// What making a record's changes came to.
struct ApplyReport {
  int messages = 0;                // rewrites made
  std::vector<std::string> taken;  // batches taken away meanwhile
  std::vector<std::string> dirs;   // directories files were changed in
};

// Makes the changes of a record, in two steps.  ApplyOutput writes the
// articles and KA9Q jobs: into `batch`, the run's batch open for appending
// (its length as the record says), or, when `recovering` (batch null),
// checked and written again as described above.  ApplyMessages rewrites
// the messages and makes the copies and marks.  A failure is fatal: "Error
// writing output file" (exit 3) for the batch, jobs and messages, "Can't
// write to file" for a mark (exit 2) or the sequence file (3), "Error
// reading input file" (3) for the journal.  Copies that cannot be made are
// left out silently.
bool ApplyOutput(const RecordSource& record, host::File* batch, bool recovering,
                 ApplyReport* report, gw::Failure* failure);
bool ApplyMessages(const RecordSource& record, ApplyReport* report,
                   gw::Failure* failure);

// A mark written at once, without the journal.
bool WriteMark(std::string_view path, int slot, int16_t value,
               gw::Failure* failure);

void AddDirectory(std::vector<std::string>* dirs, std::string_view path);

// Finishes the journal at `path` left by an interrupted run, if there is
// one: makes every complete record again, syncs what it changed, writes the
// Message-ID state at `id_path` (raised to the latest the records hold,
// *ids updated) and deletes the journal.  Reports the recovery with one
// "+" record and each batch taken away with a "!" record.
bool RecoverJournal(std::string_view path, std::string_view id_path,
                    IdState* ids, gw::GatewayLog* log, gw::Failure* failure);

// The next complete and well-formed record of the open journal file `f`
// at offset *at (moved past it), read through `block`.  False at the end,
// at a record cut short or damaged (*err 0), or on a read failure (*err
// set).
bool NextRecord(host::File* f, int64_t* at, std::string* block,
                RecordSpan* span, int* err);

// Reads the entries of a record in order, calling each(entry) for every
// entry whose tag is in `tags` (the others are passed over); each returns
// false to stop.  False on a read failure (*err) or a record that is not
// well formed.
bool ForEachEntry(const RecordSource& record, std::string_view tags,
                  const std::function<bool(const JournalEntry&)>& each,
                  int* err);

}  // namespace ferrit

#endif  // EXPORTER_EXPORT_JOURNAL_H_
