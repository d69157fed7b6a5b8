#include "exporter/export_journal.h"

#include <algorithm>

#include "common/crc32.h"
#include "common/text.h"
#include "exporter/exporter_config.h"

namespace ferrit {

namespace {

constexpr std::string_view kMagic = "FJRN";
// Larger records are not read: no group comes near this.
constexpr uint32_t kLargestRecord = 256u * 1024 * 1024;
// Journal files are read in blocks of this size.
constexpr size_t kBlock = 256 * 1024;
// Room for the last message of a group, beyond kGroupBytes.
constexpr size_t kGroupSlack = 256 * 1024;

void Put(Journal* j, std::string_view bytes) { j->payload.append(bytes); }

std::string_view LittleEndian(uint64_t v, int bytes, char* out) {
  for (int i = 0; i < bytes; ++i) out[i] = char((v >> (8 * i)) & 0xFF);
  return std::string_view(out, size_t(bytes));
}

void PutNumber(Journal* j, uint64_t v, int bytes) {
  char b[8];
  Put(j, LittleEndian(v, bytes, b));
}

void PutString(Journal* j, std::string_view s) {
  PutNumber(j, s.size(), 4);
  Put(j, s);
}

void PutTag(Journal* j, char tag) { j->payload.push_back(tag); }

// Reads the payload of one record field by field: from memory, or from a
// file through `block`.  When `checking`, every byte is read (and goes into
// the CRC); otherwise bytes passed over beyond the block are not read at
// all.
struct PayloadReader {
  const char* data = nullptr;  // the block's bytes: [at, have) unread
  size_t at = 0;
  size_t have = 0;
  host::File* f = nullptr;  // null: the payload is in memory
  std::string* block = nullptr;
  int64_t next = 0;   // file offset of the first byte after the block
  uint64_t left = 0;  // payload bytes after the block
  bool checking = false;
  uint32_t crc = 0;
  int err = 0;

  explicit PayloadReader(const RecordSource& r) {
    if (r.file == nullptr) {
      data = r.memory.data();
      have = r.memory.size();
    } else {
      f = r.file;
      block = r.block;
      next = r.span.start;
      left = r.span.size;
    }
  }

  bool Done() const { return at == have && left == 0; }

  bool Refill() {
    if (left == 0) return false;
    const size_t n = size_t(std::min<uint64_t>(left, kBlock));
    if (block->size() < kBlock) block->resize(kBlock);
    if (!host::Seek(f, next, &err) ||
        !host::ReadExact(f, block->data(), n, &err)) {
      if (err == host::kErrPastEnd) err = 0;
      return false;
    }
    if (checking) crc = gw::Crc32c(std::string_view(block->data(), n), crc);
    data = block->data();
    next += int64_t(n);
    left -= n;
    at = 0;
    have = n;
    return true;
  }

  // n bytes, appended to *out, or passed over when out is null.
  bool Bytes(uint64_t n, std::string* out) {
    if (n > (have - at) + left) return false;
    while (n > 0) {
      if (at == have) {
        if (out == nullptr && !checking) {
          next += int64_t(n);
          left -= n;
          return true;
        }
        if (!Refill()) return false;
      }
      const size_t k = size_t(std::min<uint64_t>(n, have - at));
      if (out != nullptr) out->append(data + at, k);
      at += k;
      n -= k;
    }
    return true;
  }

  bool Byte(uint8_t* b) {
    if (at == have && !Refill()) return false;
    *b = static_cast<uint8_t>(data[at++]);
    return true;
  }

  bool Number(int bytes, uint64_t* v) {
    *v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint8_t b = 0;
      if (!Byte(&b)) return false;
      *v |= uint64_t(b) << (8 * i);
    }
    return true;
  }

  // A string field, kept as *view (a view of the payload in memory, or of
  // *store) or passed over; *length is its length either way.
  bool String(bool keep, std::string* store, std::string_view* view,
              uint64_t* length) {
    if (!Number(4, length)) return false;
    if (!keep) return Bytes(*length, nullptr);
    if (f == nullptr) {
      if (*length > have - at) return false;
      *view = std::string_view(data + at, size_t(*length));
      at += size_t(*length);
      return true;
    }
    store->clear();
    if (!Bytes(*length, store)) return false;
    *view = *store;
    return true;
  }
};

// What the entries read so far allow of the next one.
struct EntryOrder {
  bool batch = false;  // the record's 'B' was read
};

// The reader's copies of an entry's texts, for a record read from a file.
struct EntryStore {
  std::string text[4];
};

// Reads one entry into *e, the fields of a tag not in `keep` passed over.
// False at a read failure (r->err) or an entry that is not well formed.
bool ReadEntry(PayloadReader* r, std::string_view keep, EntryOrder* order,
               EntryStore* store, JournalEntry* e) {
  uint8_t tag = 0;
  if (!r->Byte(&tag)) return false;
  e->tag = char(tag);
  const bool k = keep.find(e->tag) != std::string_view::npos;
  std::string* t = store->text;
  uint64_t n = 0;
  uint64_t v = 0;
  switch (e->tag) {
    case 'B':
      if (order->batch || !r->String(k, &t[0], &e->path, &n) || n == 0) {
        return false;
      }
      order->batch = true;
      if (!r->Number(8, &v)) return false;
      e->id.device = v;
      if (!r->Number(8, &v)) return false;
      e->id.inode = v;
      if (!r->Number(8, &v) || int64_t(v) < 0) return false;
      e->batch_length = int64_t(v);
      return true;
    case 'A':
      // Articles belong to a batch.
      return order->batch && r->String(k, &t[1], &e->bytes, &n);
    case 'R':
    case 'C':
      return r->String(k, &t[0], &e->path, &n) && n > 0 &&
             r->String(k, &t[1], &e->bytes, &n);
    case 'M':
      if (!r->String(k, &t[0], &e->path, &n) || n == 0 || !r->Number(1, &v) ||
          v > 1) {
        return false;
      }
      e->slot = int(v);
      if (!r->Number(2, &v)) return false;
      e->value = int16_t(uint16_t(v));
      return true;
    case 'J':
      return r->String(k, &t[0], &e->path, &n) && n > 0 &&
             r->String(k, &t[1], &e->bytes, &n) &&
             r->String(k, &t[2], &e->work_path, &n) && n > 0 &&
             r->String(k, &t[3], &e->work, &n);
    case 'S':
      if (!r->String(k, &t[0], &e->path, &n) || n == 0 || !r->Number(4, &v)) {
        return false;
      }
      e->sequence = int32_t(uint32_t(v));
      return true;
    case 'I':
      if (!r->Number(2, &v)) return false;
      e->ids.year = int(v);
      if (!r->Number(1, &v)) return false;
      e->ids.month = int(v);
      if (!r->Number(1, &v)) return false;
      e->ids.day = int(v);
      if (!r->Number(4, &v)) return false;
      e->ids.tick = int32_t(uint32_t(v));
      return true;
    default:
      return false;
  }
}

bool OutputFailed(gw::Failure* failure, int err, std::string_view path) {
  return gw::Fail(
      failure, kExitOutput,
      gw::ErrMessage(err, "Error writing output file " + std::string(path)));
}

bool ReadFailed(gw::Failure* failure, int err, std::string_view path) {
  return gw::Fail(
      failure, kExitOutput,
      gw::ErrMessage(err == 0 ? host::kErrDeviceIo : err,
                     "Error reading input file " + std::string(path)));
}

// The journal a record is read from ("" for one in memory).
std::string_view SourceName(const RecordSource& record) {
  return record.file == nullptr ? std::string_view() : record.file->name;
}

// Writes `bytes` as the whole content of the file at `path`.
bool WriteWhole(std::string_view path, std::string_view bytes,
                host::OpenMode mode, int* err) {
  host::File f;
  if (!host::Open(path, mode, &f, err)) return false;
  if (!host::Write(&f, bytes, err) ||
      !host::Truncate(&f, int64_t(bytes.size()), err) ||
      !host::Close(&f, err)) {
    return false;
  }
  return true;
}

// The file's whole content, or false.
bool ReadWhole(std::string_view path, size_t limit, std::string* out) {
  host::File f;
  int err = 0;
  if (!host::Open(path, host::OpenMode::kRead, &f, &err)) return false;
  const int64_t length = host::FileLength(&f);
  if (length < 0 || uint64_t(length) > limit) return false;
  out->resize(size_t(length));
  return host::ReadExact(&f, out->data(), out->size(), &err);
}

bool Missing(int err) {
  return err == host::kErrFileNotFound || err == host::kErrPathNotFound;
}

void NoteTaken(ApplyReport* report, const std::string& path) {
  if (std::find(report->taken.begin(), report->taken.end(), path) ==
      report->taken.end()) {
    report->taken.push_back(path);
  }
}

// Recovery of a record's articles: the batch is made to hold them after its
// length before the group, unless it was taken away.  The articles already
// there are compared; from the first one that is not, the batch is cut
// back and the rest written again.
struct ArticleCheck {
  host::File file;
  std::string path;
  bool taken = false;
  bool writing = false;  // past the articles that were there
  int64_t at = 0;        // where the next article belongs
  int64_t length = 0;    // the batch's length
  std::string there;

  void Start(const JournalEntry& b, ApplyReport* report) {
    path = b.path;
    at = b.batch_length;
    int err = 0;
    host::FileIdentity id;
    taken =
        !host::IsRegularFile(path) ||
        !host::Open(path, host::OpenMode::kReadWriteExisting, &file, &err) ||
        !host::IdentityOf(file, &id) || !(id == b.id) ||
        (length = host::FileLength(&file)) < at;
    if (taken) NoteTaken(report, path);
  }

  bool Article(std::string_view bytes, int* err) {
    if (taken) return true;
    if (!writing) {
      if (at + int64_t(bytes.size()) <= length) {
        there.resize(bytes.size());
        if (host::Seek(&file, at, err) &&
            host::ReadExact(&file, there.data(), there.size(), err) &&
            there == bytes) {
          at += int64_t(bytes.size());
          return true;
        }
      }
      if (!host::Truncate(&file, at, err) || !host::Seek(&file, at, err)) {
        return false;
      }
      writing = true;
    }
    at += int64_t(bytes.size());
    return host::Write(&file, bytes, err);
  }
};

// A copy into another area.  A file there already is this copy, whole or
// cut short by a crash (the start of it), which is completed; a file that
// is something else (another message took the number meanwhile) is left
// alone.  Failures leave the copy out.
void PlaceCopy(const JournalEntry& c) {
  int err = 0;
  host::File f;
  if (host::Open(c.path, host::OpenMode::kCreateNew, &f, &err)) {
    if (!host::Write(&f, c.bytes, &err) || !host::Close(&f, &err)) {
      host::Close(&f, &err);
      host::DeleteFile(c.path, &err);
    }
    return;
  }
  if (err != host::kErrFileExists) return;
  std::string there;
  if (!ReadWhole(c.path, c.bytes.size(), &there) || there == c.bytes ||
      c.bytes.compare(0, there.size(), there) != 0) {
    return;
  }
  WriteWhole(c.path, c.bytes, host::OpenMode::kWrite, &err);
}

// A message rewritten in place; one that is gone meanwhile is left out.
bool Rewrite(const JournalEntry& r, ApplyReport* report, gw::Failure* failure) {
  int err = 0;
  host::File f;
  if (!host::Open(r.path, host::OpenMode::kReadWriteExisting, &f, &err)) {
    return Missing(err) || OutputFailed(failure, err, r.path);
  }
  // The new content is most often the longer: then nothing is left to cut.
  const int64_t length = host::FileLength(&f);
  if (!host::Write(&f, r.bytes, &err) ||
      ((length < 0 || length > int64_t(r.bytes.size())) &&
       !host::Truncate(&f, int64_t(r.bytes.size()), &err)) ||
      !host::Close(&f, &err)) {
    return OutputFailed(failure, err, r.path);
  }
  ++report->messages;
  return true;
}

bool WriteJob(const JournalEntry& j, bool recovering, gw::Failure* failure) {
  // Recovering, a job whose files are both gone was taken by the mail
  // client.
  if (recovering && host::FileMissing(j.path) &&
      host::FileMissing(j.work_path)) {
    return true;
  }
  int err = 0;
  if (!WriteWhole(j.path, j.bytes, host::OpenMode::kWrite, &err)) {
    return OutputFailed(failure, err, j.path);
  }
  if (!WriteWhole(j.work_path, j.work, host::OpenMode::kWrite, &err)) {
    return OutputFailed(failure, err, j.work_path);
  }
  return true;
}

}  // namespace

bool BeginRecord(Journal* j, gw::Failure* failure) {
  if (!host::IsOpen(j->file)) {
    // A journal left by an earlier run was finished and deleted before
    // this run began; whatever is there now is no record of it.
    int err = 0;
    if (!host::Open(j->path, host::OpenMode::kReadWrite, &j->file, &err) ||
        !host::Truncate(&j->file, 0, &err)) {
      host::Close(&j->file, &err);
      return gw::Fail(failure, kExitOutput,
                      gw::ErrMessage(err, "Can't open output file " + j->path));
    }
    j->end = 0;
  }
  j->writing = true;
  j->payload.clear();
  j->payload.reserve(kGroupBytes + kGroupSlack);
  return true;
}

void PutEntry(Journal* j, const JournalEntry& e) {
  PutTag(j, e.tag);
  switch (e.tag) {
    case 'B':
      PutString(j, e.path);
      PutNumber(j, e.id.device, 8);
      PutNumber(j, e.id.inode, 8);
      PutNumber(j, uint64_t(e.batch_length), 8);
      break;
    case 'A':
      PutString(j, e.bytes);
      break;
    case 'R':
    case 'C':
      PutString(j, e.path);
      PutString(j, e.bytes);
      break;
    case 'M':
      PutString(j, e.path);
      PutNumber(j, uint64_t(e.slot), 1);
      PutNumber(j, uint16_t(e.value), 2);
      break;
    case 'J':
      PutString(j, e.path);
      PutString(j, e.bytes);
      PutString(j, e.work_path);
      PutString(j, e.work);
      break;
    case 'S':
      PutString(j, e.path);
      PutNumber(j, uint32_t(e.sequence), 4);
      break;
    case 'I':
      PutNumber(j, uint32_t(e.ids.year), 2);
      PutNumber(j, uint32_t(e.ids.month), 1);
      PutNumber(j, uint32_t(e.ids.day), 1);
      PutNumber(j, uint32_t(e.ids.tick), 4);
      break;
  }
}

void PutPieces(Journal* j, char tag, std::string_view path,
               std::initializer_list<std::string_view> pieces) {
  PutTag(j, tag);
  if (tag != 'A') PutString(j, path);
  size_t n = 0;
  for (std::string_view p : pieces) n += p.size();
  PutNumber(j, n, 4);
  for (std::string_view p : pieces) Put(j, p);
}

bool EndRecord(Journal* j, gw::Failure* failure) {
  const std::string_view payload = j->payload;
  char head[8];
  std::copy(kMagic.begin(), kMagic.end(), head);
  LittleEndian(payload.size(), 4, head + 4);
  char crc[4];
  LittleEndian(gw::Crc32c(payload), 4, crc);
  int err = payload.size() > kLargestRecord ? host::kErrDiskFull : 0;
  j->writing = false;
  if (err == 0 && host::Seek(&j->file, j->end, &err) &&
      host::Write(&j->file, std::string_view(head, 8), &err) &&
      host::Write(&j->file, payload, &err) &&
      host::Write(&j->file, std::string_view(crc, 4), &err) &&
      host::Sync(&j->file, &err)) {
    j->end += 8 + int64_t(payload.size()) + 4;
    return true;
  }
  return OutputFailed(failure, err, j->path);
}

void DropRecord(Journal* j, int64_t end) {
  int err = 0;
  j->writing = false;
  if (end > 0) {
    if (host::Truncate(&j->file, end, &err)) host::Sync(&j->file, &err);
    j->end = end;
  } else if (host::IsOpen(j->file)) {
    host::Close(&j->file, &err);
    host::DeleteFile(j->path, &err);
    j->end = 0;
  }
}

bool NextRecord(host::File* f, int64_t* at, std::string* block,
                RecordSpan* span, int* err) {
  *err = 0;
  char head[8];
  if (!host::Seek(f, *at, err) || !host::ReadExact(f, head, 8, err) ||
      std::string_view(head, 4) != kMagic) {
    if (*err == host::kErrPastEnd) *err = 0;
    return false;
  }
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) {
    n |= uint32_t(static_cast<uint8_t>(head[4 + i])) << (8 * i);
  }
  if (n > kLargestRecord) return false;
  RecordSource source;
  source.file = f;
  source.span = {*at + 8, n};
  source.block = block;
  PayloadReader r(source);
  r.checking = true;
  EntryOrder order;
  EntryStore store;
  JournalEntry e;
  while (!r.Done()) {
    if (!ReadEntry(&r, "", &order, &store, &e)) {
      *err = r.err;
      return false;
    }
  }
  char crc[4];
  if (!host::Seek(f, *at + 8 + n, err) || !host::ReadExact(f, crc, 4, err)) {
    if (*err == host::kErrPastEnd) *err = 0;
    return false;
  }
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) {
    stored |= uint32_t(static_cast<uint8_t>(crc[i])) << (8 * i);
  }
  if (stored != r.crc) return false;
  *span = source.span;
  *at += 8 + int64_t(n) + 4;
  return true;
}

bool ForEachEntry(const RecordSource& record, std::string_view tags,
                  const std::function<bool(const JournalEntry&)>& each,
                  int* err) {
  PayloadReader r(record);
  EntryOrder order;
  EntryStore store;
  JournalEntry e;
  while (!r.Done()) {
    if (!ReadEntry(&r, tags, &order, &store, &e)) {
      *err = r.err;
      return false;
    }
    if (tags.find(e.tag) != std::string_view::npos && !each(e)) break;
  }
  *err = 0;
  return true;
}

bool ApplyOutput(const RecordSource& record, host::File* batch, bool recovering,
                 ApplyReport* report, gw::Failure* failure) {
  ArticleCheck check;
  std::string batch_path;
  bool ok = true;
  int err = 0;
  const bool read = ForEachEntry(
      record, "BAJS",
      [&](const JournalEntry& e) {
        switch (e.tag) {
          case 'B':
            batch_path = e.path;
            AddDirectory(&report->dirs, e.path);
            if (recovering) check.Start(e, report);
            break;
          case 'A':
            ok = recovering ? check.Article(e.bytes, &err)
                            : host::Write(batch, e.bytes, &err);
            if (!ok) OutputFailed(failure, err, batch_path);
            break;
          case 'J':
            AddDirectory(&report->dirs, e.path);
            ok = WriteJob(e, recovering, failure);
            break;
          case 'S':
            if (!WriteWhole(e.path, gw::DecimalText(e.sequence) + "\r\n",
                            host::OpenMode::kWrite, &err)) {
              ok = gw::Fail(failure, kExitOutput,
                            gw::ErrMessage(err, "Can't write to file " +
                                                    std::string(e.path)));
            }
            break;
        }
        return ok;
      },
      &err);
  if (!ok) return false;
  if (!read) return ReadFailed(failure, err, SourceName(record));
  if (batch_path.empty()) return true;
  if (recovering ? host::IsOpen(check.file) && !host::Close(&check.file, &err)
                 : !host::Flush(batch, &err)) {
    return OutputFailed(failure, err, batch_path);
  }
  return true;
}

bool ApplyMessages(const RecordSource& record, ApplyReport* report,
                   gw::Failure* failure) {
  bool ok = true;
  int err = 0;
  const bool read = ForEachEntry(
      record, "RCM",
      [&](const JournalEntry& e) {
        AddDirectory(&report->dirs, e.path);
        switch (e.tag) {
          case 'R':
            ok = Rewrite(e, report, failure);
            break;
          case 'C':
            PlaceCopy(e);
            break;
          case 'M':
            ok = WriteMark(e.path, e.slot, e.value, failure);
            break;
        }
        return ok;
      },
      &err);
  if (!ok) return false;
  if (!read) return ReadFailed(failure, err, SourceName(record));
  return true;
}

bool WriteMark(std::string_view path, int slot, int16_t value,
               gw::Failure* failure) {
  const char bytes[2] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
  host::File f;
  int err = 0;
  if (!host::Open(path, host::OpenMode::kReadWriteExisting, &f, &err)) {
    if (Missing(err)) return true;
  } else if (host::Seek(&f, slot == 0 ? 184 : 188, &err) &&
             host::Write(&f, bytes, 2, &err) && host::Close(&f, &err)) {
    return true;
  }
  return gw::Fail(
      failure, kExitHighWaterMark,
      gw::ErrMessage(err, "Can't write to file " + std::string(path)));
}

void AddDirectory(std::vector<std::string>* dirs, std::string_view path) {
  const std::string dir = host::DirectoryPart(path);
  if (std::find(dirs->begin(), dirs->end(), dir) == dirs->end()) {
    dirs->push_back(dir);
  }
}

bool RecoverJournal(std::string_view path, std::string_view id_path,
                    IdState* ids, gw::GatewayLog* log, gw::Failure* failure) {
  if (!host::IsRegularFile(path)) return true;
  const std::string name(path);
  ApplyReport report;
  IdState latest = *ids;
  int err = 0;
  host::File f;
  if (!host::Open(name, host::OpenMode::kRead, &f, &err)) {
    return ReadFailed(failure, err, name);
  }
  std::string block;
  int64_t at = 0;
  RecordSource record;
  record.file = &f;
  record.block = &block;
  while (NextRecord(&f, &at, &block, &record.span, &err)) {
    const bool read = ForEachEntry(
        record, "I",
        [&](const JournalEntry& e) {
          if (IsLater(e.ids, latest)) latest = e.ids;
          return true;
        },
        &err);
    if (!read) return ReadFailed(failure, err, name);
    if (!ApplyOutput(record, nullptr, true, &report, failure) ||
        !ApplyMessages(record, &report, failure)) {
      return false;
    }
  }
  if (err != 0) return ReadFailed(failure, err, name);
  host::Close(&f, &err);
  if (!host::SyncFileSystems(report.dirs, &err)) {
    return OutputFailed(failure, err, name);
  }
  if (latest.tick >= 0 && !WriteIdState(id_path, latest, &err)) {
    return gw::Fail(
        failure, kExitOutput,
        gw::ErrMessage(err, "Can't write to file " + std::string(id_path)));
  }
  *ids = latest;
  if (!host::DeleteFile(path, &err)) {
    return gw::Fail(failure, kExitOutput,
                    gw::ErrMessage(err, "Can't write to file " + name));
  }
  for (const std::string& batch : report.taken) {
    gw::ReportError(log, batch +
                             " is not the batch the interrupted run wrote: "
                             "its articles are taken as gone out with it");
  }
  gw::Report(log, "+",
             "Finished the export of " + gw::DecimalText(report.messages) +
                 " message" + (report.messages == 1 ? "" : "s") +
                 " left by an interrupted run");
  return true;
}

}  // namespace ferrit
