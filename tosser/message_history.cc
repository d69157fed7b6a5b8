#include "tosser/message_history.h"

#include <sqlite3.h>

#include "common/host.h"

namespace quellin {

namespace {

constexpr int kApplicationId = 0x47574849;  // "GWHI"
constexpr int kFormatVersion = 1;
// IDs committed between two syncs, at most: the write-ahead log then stays
// within some tens of megabytes.
constexpr int kSyncEvery = 16384;
// The whole store's heap, page cache included, whatever the history holds.
constexpr int64_t kHeapLimit = 8 * 1024 * 1024;

// The run-time error number of a failure of the store.
int ErrorOf(sqlite3* db, int rc) {
  // The operating system's own error number wins when the store records one; otherwise the low
  // byte reduces an extended result code to its primary code for the switch.
  const int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (sys != 0) return host::ErrorFromErrno(sys);
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return host::kErrDiskFull;
    case SQLITE_CANTOPEN:
      return host::kErrPathNotFound;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return host::kErrPermissionDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOTADB:
      return host::kErrPathAccess;
    case SQLITE_NOMEM:
      return host::kErrOutOfMemory;
    default:
      return host::kErrDeviceIo;
  }
}

// Returns false in every case, so that callers can write `return rc == SQLITE_OK || Failed(...)`
// and fill *err only on failure.
bool Failed(sqlite3* db, int rc, int* err) {
  *err = ErrorOf(db, rc);
  return false;
}

bool Exec(sqlite3* db, const std::string& sql, int* err) {
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Failed(db, rc, err);
}

// The first column of the first row of `sql`, an integer; 0 when there is
// no row.
bool QueryInt(sqlite3* db, const char* sql, int64_t* value, int* err) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return Failed(db, rc, err);
  rc = sqlite3_step(st);
  *value = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_finalize(st);
  return rc == SQLITE_ROW || rc == SQLITE_DONE || Failed(db, rc, err);
}

// Any n other than 0 names ids1.
std::string Table(int n) { return n == 0 ? "ids0" : "ids1"; }

std::string CreateTable(int n) {
  return "CREATE TABLE " + Table(n) +
         "(id BLOB PRIMARY KEY, day INTEGER NOT NULL) WITHOUT ROWID;";
}

// The statement is built as text; the callers pass only fixed key names from this file and an
// integer value.
std::string SetState(const char* key, int64_t value) {
  return "INSERT OR REPLACE INTO state(key, value) VALUES('" +
         std::string(key) + "', " + std::to_string(value) + ");";
}

// A file without tables becomes an empty history.
bool Create(sqlite3* db, int64_t today, int* err) {
  // A single transaction, so a new file gets the whole schema or none of it; the first current
  // table is ids0, begun today.
  return Exec(
      db,
      "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
          "; PRAGMA user_version = " + std::to_string(kFormatVersion) +
          "; CREATE TABLE state(key TEXT PRIMARY KEY, value INTEGER);" +
          CreateTable(0) + CreateTable(1) + SetState("current", 0) +
          SetState("since", today) + "COMMIT;",
      err);
}

// The other table holds only expired IDs: it is emptied and becomes the
// current one.
bool Rotate(MessageHistory* h, int* err) {
  // For example, with current 0, ids1 is dropped and recreated and becomes current, begun today.
  // h->current changes only after the commit; on failure the rollback leaves the file's state as
  // it was.
  const int other = 1 - h->current;
  if (!Exec(h->db,
            "BEGIN; DROP TABLE " + Table(other) + ";" + CreateTable(other) +
                SetState("current", other) + SetState("since", h->today) +
                "COMMIT;",
            err)) {
    sqlite3_exec(h->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  h->current = other;
  return true;
}

// The insert statement names the current table, so it must be prepared after any Rotate; the
// lookups cover both tables.
bool Prepare(MessageHistory* h, int* err) {
  for (int n = 0; n < 2; ++n) {
    const std::string sql = "SELECT day FROM " + Table(n) + " WHERE id = ?1";
    const int rc =
        sqlite3_prepare_v2(h->db, sql.c_str(), -1, &h->find[n], nullptr);
    if (rc != SQLITE_OK) return Failed(h->db, rc, err);
  }
  const std::string sql = "INSERT OR REPLACE INTO " + Table(h->current) +
                          "(id, day) VALUES(?1, ?2)";
  const int rc = sqlite3_prepare_v2(h->db, sql.c_str(), -1, &h->add, nullptr);
  return rc == SQLITE_OK || Failed(h->db, rc, err);
}

// Everything of OpenHistory after the file is open.
bool Start(MessageHistory* h, int days, int* err, std::string* detail) {
  // Exclusive locking makes a second run's open fail as busy. cache_size -2048 caps the page cache
  // at 2048 KiB. With automatic checkpoints off, the log grows until SyncHistory checkpoints it.
  sqlite3* db = h->db;
  // One run at a time holds the file: no lock files, no shared memory.
  // Commits go to the write-ahead log without a sync; SyncHistory
  // checkpoints.
  if (!Exec(db,
            "PRAGMA locking_mode = EXCLUSIVE; PRAGMA page_size = 1024;"
            "PRAGMA cache_size = -2048; PRAGMA mmap_size = 0;"
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "PRAGMA wal_autocheckpoint = 0;"
            "PRAGMA journal_size_limit = 67108864;",
            err)) {
    return false;
  }
  int64_t tables = 0;
  int64_t app = 0;
  int64_t version = 0;
  if (!QueryInt(db, "SELECT count(*) FROM sqlite_schema", &tables, err) ||
      !QueryInt(db, "PRAGMA application_id", &app, err) ||
      !QueryInt(db, "PRAGMA user_version", &version, err)) {
    return false;
  }
  // A fresh file has no schema and application id 0. A file that has tables but a different id or
  // version is refused without being written to.
  if (tables == 0 && app == 0) {
    if (!Create(db, h->today, err)) return false;
  } else if (app != kApplicationId || version != kFormatVersion) {
    *err = host::kErrPathAccess;
    *detail = "not a history file of this version";
    return false;
  }
  int64_t current = 0;
  int64_t since = 0;
  if (!QueryInt(db, "SELECT value FROM state WHERE key = 'current'", &current,
                err) ||
      !QueryInt(db, "SELECT value FROM state WHERE key = 'since'", &since,
                err)) {
    return false;
  }
  // Any stored value other than 1 selects table 0.
  h->current = current == 1 ? 1 : 0;
  // For example, today 1029 with 14 days gives oldest 1015, so an ID tossed on day 1014 no longer
  // counts.
  h->oldest = h->today - days;
  // The other table's IDs were added before `since`; once since <= oldest, none of them counts, so
  // dropping them loses nothing still in force.
  if (since <= h->oldest && !Rotate(h, err)) return false;
  return Prepare(h, err);
}

void FinishStatements(MessageHistory* h) {
  for (sqlite3_stmt*& st : h->find) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  sqlite3_finalize(h->add);
  h->add = nullptr;
}

}  // namespace

bool OpenHistory(std::string_view path, int days, int64_t today,
                 MessageHistory* h, int* err, std::string* detail) {
  // Clears whatever an earlier open left in h, so one MessageHistory can be opened again and
  // again.
  CloseHistory(h);
  *err = 0;
  detail->clear();
  sqlite3_soft_heap_limit64(kHeapLimit);
  h->today = today;
  h->unsynced = 0;
  const std::string host_path = host::HostPath(path);
  const int rc = sqlite3_open_v2(
      host_path.c_str(), &h->db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
      nullptr);
  // sqlite3_open_v2 can hand back a handle even when it fails; the message is taken from it and it
  // is closed.
  bool ok =
      rc == SQLITE_OK ? Start(h, days, err, detail) : Failed(h->db, rc, err);
  if (!ok) {
    // Start's own detail, such as the wrong-version text, is kept in place of the store's message.
    if (detail->empty() && h->db != nullptr) *detail = sqlite3_errmsg(h->db);
    CloseHistory(h);
  }
  return ok;
}

bool InHistory(MessageHistory* h, std::string_view id, bool* found, int* err) {
  *found = false;
  for (sqlite3_stmt* st : h->find) {
    // The ID is bound as a blob of exact length, so embedded NUL bytes and letter case count. The
    // statement is reset and its bindings cleared before any return, so it can be reused and does
    // not keep the caller's bytes.
    sqlite3_bind_blob(st, 1, id.data(), int(id.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    // A row with a day before oldest counts as absent, and the search goes on to the other table.
    if (rc == SQLITE_ROW && sqlite3_column_int64(st, 0) >= h->oldest) {
      *found = true;
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed(h->db, rc, err);
    if (*found) return true;
  }
  return true;
}

bool AddToHistory(MessageHistory* h, std::string_view id, int* err) {
  // INSERT OR REPLACE updates an ID already in the current table to today's day; a copy in the
  // other table is left as it is.
  sqlite3_bind_blob(h->add, 1, id.data(), int(id.size()), SQLITE_STATIC);
  sqlite3_bind_int64(h->add, 2, h->today);
  const int rc = sqlite3_step(h->add);
  sqlite3_reset(h->add);
  sqlite3_clear_bindings(h->add);
  if (rc != SQLITE_DONE) return Failed(h->db, rc, err);
  ++h->unsynced;
  return true;
}

bool SyncHistory(MessageHistory* h, int* err) {
  // When nothing has been committed since the last checkpoint, or no history is open, there is
  // nothing to do.
  if (h->db == nullptr || h->unsynced == 0) return true;
  // A TRUNCATE checkpoint copies the log into the database file and truncates the log to zero
  // bytes.
  const int rc = sqlite3_wal_checkpoint_v2(
      h->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failed(h->db, rc, err);
  h->unsynced = 0;
  return true;
}

bool HistoryWantsSync(const MessageHistory& h) {
  return h.unsynced >= kSyncEvery;
}

void CloseHistory(MessageHistory* h) {
  // Statements must be finalized before the connection is closed; finalizing a null statement does
  // nothing.
  FinishStatements(h);
  if (h->db != nullptr) sqlite3_close(h->db);
  h->db = nullptr;
}

int64_t DayOf(int64_t unix_seconds) {
  // Rounds toward minus infinity: -1 gives -((1 + 86399) / 86400) = -1, and -86401 gives -2.
  return unix_seconds >= 0 ? unix_seconds / 86400
                           : -((-unix_seconds + 86399) / 86400);
}

}  // namespace quellin
