// MessageHistory: the Message-IDs quellin has tossed (the HISTORY file), so
// that no article or mail message is tossed twice, whether a feed repeats
// it, two feeds carry it, or an inbound file is read again after a crash, a
// stalled writer or a change while it was read.
//
// The file is an SQLite database (one file, plus its write-ahead log beside
// it while quellin runs), laid out as:
//
//   PRAGMA application_id  0x47574849 ("GWHI"): a file of some other
//                          program is refused, never changed
//   PRAGMA user_version    1
//   state(key TEXT PRIMARY KEY, value INTEGER)
//     "current"            0 or 1: the table new IDs go into
//     "since"              the day the current table was begun
//   ids0, ids1(id BLOB PRIMARY KEY, day INTEGER) WITHOUT ROWID
//                          the Message-ID as it stands in the header (its
//                          bytes, blanks around it removed) and the day it
//                          was tossed
//
// Days count from 1970-01-01 in UTC.  An ID counts as tossed for `days`
// days (HISTDAYS).  Expiry never reads the whole history: IDs go into the
// current table; when the other table holds only IDs older than `days` (the
// current one was begun `days` days ago or more), it is emptied with one
// DROP and becomes the current one.  A lookup reads one B-tree path in each
// table, and an ID found with a day too old counts as not tossed.  So the
// file holds at most about twice `days` days of IDs.
//
// Durability.  Each ID is committed as its message is complete: the commit
// reaches the kernel (write-ahead log, no sync), so a killed process loses
// none.  SyncHistory makes everything committed durable; the caller syncs the
// messages first, so that the history never holds an ID whose message a
// power cut could take.  Memory is bounded by a fixed page cache, whatever
// the history holds.
#ifndef TOSSER_MESSAGE_HISTORY_H_
#define TOSSER_MESSAGE_HISTORY_H_

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quellin {

inline constexpr int kDefaultHistoryDays = 14;

struct MessageHistory {
  sqlite3* db = nullptr;
  sqlite3_stmt* find[2] = {};   // lookup in ids0, ids1
  sqlite3_stmt* add = nullptr;  // insert into the current table
  int current = 0;
  int64_t today = 0;
  int64_t oldest = 0;  // the first day whose IDs still count
  int unsynced = 0;    // IDs committed since the last sync
};

// Opens (creating when missing) the history at the host path `path`, for a
// run on day `today` keeping IDs for `days` days, and expires what is older.
// False with *err (a run-time error number) and *detail (the store's own
// words) when it cannot be opened, is not a history, or is in use by
// another run; nothing is then changed.
bool OpenHistory(std::string_view path, int days, int64_t today,
                 MessageHistory* h, int* err, std::string* detail);

// Sets *found when `id` has been tossed within the days kept.
bool InHistory(MessageHistory* h, std::string_view id, bool* found, int* err);

// Commits `id` as tossed today.
bool AddToHistory(MessageHistory* h, std::string_view id, int* err);

// Makes every committed ID durable.
bool SyncHistory(MessageHistory* h, int* err);

// True when enough IDs have been committed since the last sync that the
// caller should sync (its messages, then the history) before going on,
// which keeps the write-ahead log small.
bool HistoryWantsSync(const MessageHistory& h);

// Closes the history; what was committed stays (and is made durable when
// the store closes cleanly).
void CloseHistory(MessageHistory* h);

// The day number of `unix_seconds`.
int64_t DayOf(int64_t unix_seconds);

}  // namespace quellin

#endif  // TOSSER_MESSAGE_HISTORY_H_
