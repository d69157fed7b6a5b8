/*
 * Keeps the date and tick of the last Message-ID and stores them as a 16-byte checksummed record.
 * NextId compares dates through DateKey so that a new ID never falls at or below the last one.
 * EncodeIdState and DecodeIdState map an IdState to and from the record with PutLe and GetLe, and
 * ReadIdState and WriteIdState move that record to and from the state file.
 */
#include "exporter/message_id_state.h"

#include "common/crc32.h"
#include "common/host.h"

namespace ferrit {

namespace {

// Packs a date into one ordered number, so 1993-03-05 becomes 19930305 and comparing keys compares
// dates.
int64_t DateKey(const IdState& s) {
  return int64_t(s.year) * 10000 + s.month * 100 + s.day;
}

void PutLe(std::string* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

uint32_t GetLe(std::string_view in, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    v |= uint32_t(static_cast<uint8_t>(in[at + size_t(i)])) << (8 * i);
  }
  return v;
}

}  // namespace

bool IsLater(const IdState& a, const IdState& b) {
  if (DateKey(a) != DateKey(b)) return DateKey(a) > DateKey(b);
  return a.tick > b.tick;
}

IdState NextId(const IdState& last, const IdState& now) {
  // A tick of -1 means nothing is recorded yet, so the clock is taken as it is; a clock on a later
  // day also restarts from its own tick.
  if (last.tick < 0 || DateKey(now) > DateKey(last)) return now;
  IdState next = last;
  // On the same day the clock's tick is used when it is higher, otherwise last+1 (last 100, clock
  // 50 gives 101); a clock on an earlier date also gives last+1 on the last date.
  next.tick = DateKey(now) == DateKey(last) && now.tick > last.tick
                  ? now.tick
                  : last.tick + 1;
  return next;
}

std::string EncodeIdState(const IdState& s) {
  std::string out = "FMID";
  PutLe(&out, uint32_t(s.year), 2);
  PutLe(&out, uint32_t(s.month), 1);
  PutLe(&out, uint32_t(s.day), 1);
  PutLe(&out, uint32_t(s.tick), 4);
  PutLe(&out, gw::Crc32(out), 4);
  return out;
}

bool DecodeIdState(std::string_view bytes, IdState* s) {
  if (bytes.size() != kIdStateLength || bytes.substr(0, 4) != "FMID" ||
      GetLe(bytes, 12, 4) != gw::Crc32(bytes.substr(0, 12))) {
    return false;
  }
  s->year = int(GetLe(bytes, 4, 2));
  s->month = int(GetLe(bytes, 6, 1));
  s->day = int(GetLe(bytes, 7, 1));
  s->tick = int32_t(GetLe(bytes, 8, 4));
  return true;
}

void ReadIdState(std::string_view path, IdState* s) {
  host::File f;
  int err = 0;
  if (!host::IsRegularFile(path) ||
      !host::Open(path, host::OpenMode::kRead, &f, &err)) {
    return;
  }
  // One byte more than a record is asked for, so a file longer than 16 bytes reads as 17 bytes and
  // fails the length check in DecodeIdState.
  std::string bytes(kIdStateLength + 1, '\0');
  size_t got = 0;
  if (!host::Read(&f, bytes.data(), bytes.size(), &got, &err)) return;
  bytes.resize(got);
  DecodeIdState(bytes, s);
}

bool WriteIdState(std::string_view path, const IdState& s, int* err) {
  host::File f;
  return host::Open(path, host::OpenMode::kWrite, &f, err) &&
         host::Write(&f, EncodeIdState(s), err) &&
         host::Truncate(&f, int64_t(kIdStateLength), err) &&
         host::Sync(&f, err) && host::Close(&f, err);
}

}  // namespace ferrit
