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

void PutNumber(std::string* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

void PutString(std::string* out, std::string_view s) {
  PutNumber(out, s.size(), 4);
  out->append(s);
}

// Reads the fields of a payload in order; any read past its end makes it
// not well formed.
struct Fields {
  std::string_view rest;
  bool ok = true;

  uint64_t Number(int bytes) {
    if (rest.size() < size_t(bytes)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      v |= uint64_t(static_cast<uint8_t>(rest[size_t(i)])) << (8 * i);
    }
    rest.remove_prefix(size_t(bytes));
    return v;
  }
  std::string String() {
    const uint64_t n = Number(4);
    if (!ok || rest.size() < n) {
      ok = false;
      return "";
    }
    std::string s(rest.substr(0, n));
    rest.remove_prefix(n);
    return s;
  }
};

bool OutputFailed(gw::Failure* failure, int err, std::string_view path) {
  return gw::Fail(
      failure, kExitOutput,
      gw::ErrMessage(err, "Error writing output file " + std::string(path)));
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

void NoteTaken(ApplyReport* report, const std::string& path) {
  if (std::find(report->taken.begin(), report->taken.end(), path) ==
      report->taken.end()) {
    report->taken.push_back(path);
  }
}

// Recovery: makes the batch hold the group's articles after its length
// before the group, unless it was taken away.
bool RecoverArticles(const ExportGroup& g, ApplyReport* report,
                     gw::Failure* failure) {
  host::File f;
  int err = 0;
  host::FileIdentity id;
  if (!host::IsRegularFile(g.batch_path) ||
      !host::Open(g.batch_path, host::OpenMode::kReadWrite, &f, &err) ||
      !host::IdentityOf(f, &id) || !(id == g.batch_id)) {
    NoteTaken(report, g.batch_path);
    return true;
  }
  const int64_t length = host::FileLength(&f);
  if (length < g.batch_length) {
    NoteTaken(report, g.batch_path);
    return true;
  }
  const int64_t end = g.batch_length + int64_t(g.articles.size());
  if (length >= end) {
    std::string there(g.articles.size(), '\0');
    if (host::Seek(&f, g.batch_length, &err) &&
        host::ReadExact(&f, there.data(), there.size(), &err) &&
        there == g.articles) {
      return true;
    }
  }
  if (!host::Truncate(&f, g.batch_length, &err) ||
      !host::Seek(&f, g.batch_length, &err) ||
      !host::Write(&f, g.articles, &err) || !host::Close(&f, &err)) {
    return OutputFailed(failure, err, g.batch_path);
  }
  return true;
}

// A copy into another area.  A file there already is this copy, whole or
// cut short by a crash (the start of it), which is completed; a file that
// is something else (another message took the number meanwhile) is left
// alone.  Failures leave the copy out.
void PlaceCopy(const JournalRewrite& c) {
  int err = 0;
  host::OpenMode mode = host::OpenMode::kCreateNew;
  if (!host::FileMissing(c.path)) {
    std::string there;
    if (!ReadWhole(c.path, c.bytes.size(), &there) || there == c.bytes ||
        c.bytes.compare(0, there.size(), there) != 0) {
      return;
    }
    mode = host::OpenMode::kWrite;
  }
  if (!WriteWhole(c.path, c.bytes, mode, &err) &&
      mode == host::OpenMode::kCreateNew && err != host::kErrFileExists) {
    host::DeleteFile(c.path, &err);
  }
}

bool WriteMark(const JournalMark& m, gw::Failure* failure) {
  if (host::FileMissing(m.path)) return true;
  const char bytes[2] = {char(m.value & 0xFF), char((m.value >> 8) & 0xFF)};
  host::File f;
  int err = 0;
  if (!host::Open(m.path, host::OpenMode::kReadWrite, &f, &err) ||
      !host::Seek(&f, m.slot == 0 ? 184 : 188, &err) ||
      !host::Write(&f, bytes, 2, &err) || !host::Close(&f, &err)) {
    return gw::Fail(failure, kExitHighWaterMark,
                    gw::ErrMessage(err, "Can't write to file " + m.path));
  }
  return true;
}

}  // namespace

size_t GroupBytes(const ExportGroup& g) {
  size_t n = g.articles.size();
  for (const JournalRewrite& r : g.rewrites)
    n += r.bytes.size() + r.path.size();
  for (const JournalRewrite& c : g.copies) n += c.bytes.size() + c.path.size();
  for (const JournalJob& j : g.jobs) n += j.text.size() + j.work.size();
  return n;
}

bool GroupEmpty(const ExportGroup& g) {
  return g.articles.empty() && g.rewrites.empty() && g.copies.empty() &&
         g.marks.empty() && g.jobs.empty();
}

std::string EncodeGroup(const ExportGroup& g) {
  std::string p;
  p.reserve(GroupBytes(g) + 1024);
  if (g.has_batch) {
    p += 'B';
    PutString(&p, g.batch_path);
    PutNumber(&p, g.batch_id.device, 8);
    PutNumber(&p, g.batch_id.inode, 8);
    PutNumber(&p, uint64_t(g.batch_length), 8);
  }
  if (!g.articles.empty()) {
    p += 'A';
    PutString(&p, g.articles);
  }
  for (const JournalRewrite& r : g.rewrites) {
    p += 'R';
    PutString(&p, r.path);
    PutString(&p, r.bytes);
  }
  for (const JournalRewrite& c : g.copies) {
    p += 'C';
    PutString(&p, c.path);
    PutString(&p, c.bytes);
  }
  for (const JournalMark& m : g.marks) {
    p += 'M';
    PutString(&p, m.path);
    PutNumber(&p, uint64_t(m.slot), 1);
    PutNumber(&p, uint16_t(m.value), 2);
  }
  for (const JournalJob& j : g.jobs) {
    p += 'J';
    PutString(&p, j.text_path);
    PutString(&p, j.text);
    PutString(&p, j.work_path);
    PutString(&p, j.work);
  }
  if (!g.sequence_path.empty()) {
    p += 'S';
    PutString(&p, g.sequence_path);
    PutNumber(&p, uint32_t(g.sequence), 4);
  }
  if (g.has_ids) {
    p += 'I';
    PutNumber(&p, uint32_t(g.ids.year), 2);
    PutNumber(&p, uint32_t(g.ids.month), 1);
    PutNumber(&p, uint32_t(g.ids.day), 1);
    PutNumber(&p, uint32_t(g.ids.tick), 4);
  }
  std::string record(kMagic);
  PutNumber(&record, p.size(), 4);
  record += p;
  PutNumber(&record, gw::Crc32(p), 4);
  return record;
}

bool DecodeGroup(std::string_view payload, ExportGroup* g) {
  Fields in{payload};
  while (in.ok && !in.rest.empty()) {
    const char tag = in.rest[0];
    in.rest.remove_prefix(1);
    switch (tag) {
      case 'B':
        g->has_batch = true;
        g->batch_path = in.String();
        g->batch_id.device = in.Number(8);
        g->batch_id.inode = in.Number(8);
        g->batch_length = int64_t(in.Number(8));
        if (g->batch_length < 0) in.ok = false;
        break;
      case 'A':
        g->articles = in.String();
        break;
      case 'R':
      case 'C': {
        JournalRewrite r;
        r.path = in.String();
        r.bytes = in.String();
        (tag == 'R' ? g->rewrites : g->copies).push_back(std::move(r));
        break;
      }
      case 'M': {
        JournalMark m;
        m.path = in.String();
        m.slot = int(in.Number(1));
        m.value = int16_t(in.Number(2));
        if (m.slot > 1) in.ok = false;
        g->marks.push_back(std::move(m));
        break;
      }
      case 'J': {
        JournalJob j;
        j.text_path = in.String();
        j.text = in.String();
        j.work_path = in.String();
        j.work = in.String();
        g->jobs.push_back(std::move(j));
        break;
      }
      case 'S':
        g->sequence_path = in.String();
        g->sequence = int32_t(in.Number(4));
        break;
      case 'I':
        g->has_ids = true;
        g->ids.year = int(in.Number(2));
        g->ids.month = int(in.Number(1));
        g->ids.day = int(in.Number(1));
        g->ids.tick = int32_t(in.Number(4));
        break;
      default:
        return false;
    }
  }
  // Paths are never empty; articles belong to a batch.
  if (!in.ok || (g->has_batch && g->batch_path.empty()) ||
      (!g->articles.empty() && !g->has_batch)) {
    return false;
  }
  for (const auto* list : {&g->rewrites, &g->copies}) {
    for (const JournalRewrite& r : *list) {
      if (r.path.empty()) return false;
    }
  }
  for (const JournalMark& m : g->marks) {
    if (m.path.empty()) return false;
  }
  for (const JournalJob& j : g->jobs) {
    if (j.text_path.empty() || j.work_path.empty()) return false;
  }
  return true;
}

bool ApplyOutput(const ExportGroup& g, host::File* batch, bool recovering,
                 ApplyReport* report, gw::Failure* failure) {
  int err = 0;
  if (!g.articles.empty()) {
    if (!recovering) {
      if (!host::Write(batch, g.articles, &err) || !host::Flush(batch, &err)) {
        return OutputFailed(failure, err, g.batch_path);
      }
    } else if (!RecoverArticles(g, report, failure)) {
      return false;
    }
  }
  for (const JournalJob& j : g.jobs) {
    // Recovering, a job whose files are both gone was taken by the mail
    // client.
    if (recovering && host::FileMissing(j.text_path) &&
        host::FileMissing(j.work_path)) {
      continue;
    }
    if (!WriteWhole(j.text_path, j.text, host::OpenMode::kWrite, &err)) {
      return OutputFailed(failure, err, j.text_path);
    }
    if (!WriteWhole(j.work_path, j.work, host::OpenMode::kWrite, &err)) {
      return OutputFailed(failure, err, j.work_path);
    }
  }
  if (!g.sequence_path.empty() &&
      !WriteWhole(g.sequence_path, gw::DecimalText(g.sequence) + "\r\n",
                  host::OpenMode::kWrite, &err)) {
    return gw::Fail(
        failure, kExitOutput,
        gw::ErrMessage(err, "Can't write to file " + g.sequence_path));
  }
  return true;
}

bool ApplyMessages(const ExportGroup& g, ApplyReport* report,
                   gw::Failure* failure) {
  int err = 0;
  for (const JournalRewrite& r : g.rewrites) {
    if (host::FileMissing(r.path)) continue;
    if (!WriteWhole(r.path, r.bytes, host::OpenMode::kWrite, &err)) {
      return OutputFailed(failure, err, r.path);
    }
    ++report->messages;
  }
  for (const JournalRewrite& c : g.copies) PlaceCopy(c);
  for (const JournalMark& m : g.marks) {
    if (!WriteMark(m, failure)) return false;
  }
  return true;
}

bool WriteGroup(Journal* j, const ExportGroup& g, gw::Failure* failure) {
  int err = 0;
  if (!host::IsOpen(j->file) &&
      !host::Open(j->path, host::OpenMode::kAppend, &j->file, &err)) {
    return gw::Fail(failure, kExitOutput,
                    gw::ErrMessage(err, "Can't open output file " + j->path));
  }
  if (!host::Write(&j->file, EncodeGroup(g), &err) ||
      !host::Sync(&j->file, &err)) {
    return OutputFailed(failure, err, j->path);
  }
  return true;
}

namespace internal {

bool NextRecord(host::File* f, std::string* payload, int* err) {
  *err = 0;
  char head[8];
  size_t got = 0;
  size_t have = 0;
  while (have < sizeof head) {
    if (!host::Read(f, head + have, sizeof head - have, &got, err)) {
      return false;
    }
    if (got == 0) return false;
    have += got;
  }
  if (std::string_view(head, 4) != kMagic) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) {
    n |= uint32_t(static_cast<uint8_t>(head[4 + i])) << (8 * i);
  }
  if (n > kLargestRecord) return false;
  payload->resize(size_t(n) + 4);
  if (!host::ReadExact(f, payload->data(), payload->size(), err)) {
    if (*err == host::kErrPastEnd) *err = 0;
    return false;
  }
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) {
    crc |= uint32_t(static_cast<uint8_t>((*payload)[n + size_t(i)])) << (8 * i);
  }
  payload->resize(n);
  return crc == gw::Crc32(*payload);
}

}  // namespace internal

void AddDirectory(std::vector<std::string>* dirs, std::string_view path) {
  const std::string dir = host::DirectoryPart(path);
  if (std::find(dirs->begin(), dirs->end(), dir) == dirs->end()) {
    dirs->push_back(dir);
  }
}

void NoteDirectories(const ExportGroup& g, std::vector<std::string>* dirs) {
  if (g.has_batch) AddDirectory(dirs, g.batch_path);
  for (const JournalRewrite& r : g.rewrites) AddDirectory(dirs, r.path);
  for (const JournalRewrite& c : g.copies) AddDirectory(dirs, c.path);
  for (const JournalMark& m : g.marks) AddDirectory(dirs, m.path);
  for (const JournalJob& j : g.jobs) AddDirectory(dirs, j.text_path);
}

bool RecoverJournal(std::string_view path, std::string_view id_path,
                    IdState* ids, gw::GatewayLog* log, gw::Failure* failure) {
  if (!host::IsRegularFile(path)) return true;
  const std::string name(path);
  ApplyReport report;
  IdState latest = *ids;
  std::vector<std::string> dirs;
  bool applied = true;
  int err = 0;
  const bool read = ReadJournal(
      path,
      [&](const ExportGroup& g) {
        if (g.has_ids && IsLater(g.ids, latest)) latest = g.ids;
        NoteDirectories(g, &dirs);
        applied = ApplyOutput(g, nullptr, true, &report, failure) &&
                  ApplyMessages(g, &report, failure);
        return applied;
      },
      &err);
  if (!applied) return false;
  if (!read) {
    return gw::Fail(failure, kExitOutput,
                    gw::ErrMessage(err, "Error reading input file " + name));
  }
  if (!host::SyncFileSystems(dirs, &err)) {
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
