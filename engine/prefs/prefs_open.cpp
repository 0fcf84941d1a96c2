// Opening the store's file: the checks that decide whether it is ours, sound and writable, and
// what to do when it is not (see prefs_store.h).
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/base/log.h"
#include "engine/prefs/sqlite_codes.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_row.h"
#include "engine/prefs/prefs_salvage.h"
#include "engine/prefs/prefs_set_aside.h"
#include "engine/prefs/prefs_store.h"

namespace engine {

namespace {

// The one table of the store, as SQLite keeps its text.
constexpr std::string_view table_sql = "CREATE TABLE prefs(key BLOB PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID";
constexpr const char* create_table_sql =
    "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID";

enum class Outcome { ok, read_only, damaged, foreign, locked, unavailable };

Outcome classify(int rc) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Outcome::locked;
  return is_damage(rc) ? Outcome::damaged : Outcome::unavailable;
}

std::string_view column_bytes(sqlite3_stmt* stmt, int col) {
  const void* data = sqlite3_column_blob(stmt, col);
  const int size = sqlite3_column_bytes(stmt, col);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Another process (the prefs tool, a checkpoint) is usually done in milliseconds: wait with
// doubling pauses, about three seconds in all, before calling the store locked.
int wait_with_backoff(void*, int count) {
  if (count >= 20) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(count, 8), 250)));
  return 1;
}

// A connection that runs nothing the file brings along: no triggers, no views, no functions
// named by its schema, and no writes to the schema itself.
int open_connection(const std::string& target, int flags, sqlite3*& db) {
  db = nullptr;
  const int rc = sqlite3_open_v2(target.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
    return rc;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, wait_with_backoff, nullptr);
  for (const auto& [option, value] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                     std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0}})
    sqlite3_db_config(db, option, value, nullptr);
  return SQLITE_OK;
}

// Closes without folding a write-ahead log into the file: a refused file stays as it was.
void close_untouched(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
}

// A file:// name that opens the file without locks or -wal/-shm files, for a disk where they
// cannot be made.
std::string immutable_uri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(c >> 4) & 0xf];
      uri += hex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Nothing yet, or exactly the store's table: anything else (other tables, triggers, views,
// indexes, another table text) is a file of another program.
Outcome check_layout(sqlite3* db, std::string& reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return classify(rc);
  }
  Outcome out = Outcome::ok;
  while (out == Outcome::ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string type(column_bytes(stmt, 0));
    const std::string name(column_bytes(stmt, 1));
    if (name.starts_with("sqlite_")) continue;  // SQLite's own (statistics, automatic indexes)
    if (type == "table" && name == "prefs" && column_bytes(stmt, 2) == table_sql) continue;
    reason = "not a preferences store: it holds the " + type + " " + name;
    out = Outcome::foreign;
  }
  if (out == Outcome::ok && rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    out = classify(rc);
  }
  sqlite3_finalize(stmt);
  return out;
}

// quick_check reads every page, so a truncated or overwritten file shows here and not in the
// middle of a game.
Outcome quick_check(sqlite3* db, std::string& reason) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return classify(rc);
  }
  std::string verdict;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    if (!verdict.empty()) verdict += "; ";
    verdict += column_bytes(check, 0);
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    return classify(rc);
  }
  if (verdict == "ok") return Outcome::ok;
  reason = "integrity check: " + verdict.substr(0, 200);
  return Outcome::damaged;
}

// WAL with synchronous=NORMAL: a commit is an append without fsync, and a crash of the game never
// loses a committed write (only a power cut can lose the last ones).
Outcome set_up_for_writing(sqlite3* db, const std::filesystem::path& file, std::string& reason) {
  sqlite3_stmt* mode = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
  std::string journal;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(mode);
    if (rc == SQLITE_ROW) journal = column_bytes(mode, 0);
  }
  sqlite3_finalize(mode);
  if (rc == SQLITE_ROW) {
    if (journal != "wal") log::info("prefs: {} stays in journal mode {}", file.string(), journal);
    rc = exec(db, "PRAGMA synchronous=NORMAL");
  }
  if (rc == SQLITE_OK) rc = exec(db, create_table_sql);
  if (rc == SQLITE_OK) return Outcome::ok;
  reason = sqlite3_errmsg(db);
  return classify(rc);
}

// Whether the file may be opened for writing at all, found without changing anything: without a
// write-ahead log beside it the main file is the whole database and is read as it lies, making no
// -wal or -shm files; a normal read-only look then meets any lock another program holds (the
// open itself meets those too, so it skips that look).
Outcome first_look(const std::filesystem::path& file, bool meet_locks, std::string& reason) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return Outcome::ok;
  const bool has_log = std::filesystem::exists(file.string() + "-wal", ec);
  const std::pair<std::string, int> looks[] = {
      {has_log ? std::string() : immutable_uri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
      {meet_locks ? file.string() : std::string(), SQLITE_OPEN_READONLY},
  };
  for (const auto& [target, flags] : looks) {
    sqlite3* db = nullptr;
    if (target.empty() || open_connection(target, flags, db) != SQLITE_OK) continue;
    const Outcome out = check_layout(db, reason);
    close_untouched(db);
    if (out == Outcome::foreign || out == Outcome::locked) return out;
  }
  return Outcome::ok;
}

// A new store is made beside its place and moved there once it holds its table, so that a file
// of 0 or 1 byte is always one that was cut, never one a killed game was still making. It is
// private from its first byte; SQLite gives its -wal and -shm the same mode. Where this fails
// (a read-only folder) the normal open reports it.
void make_new_store(const std::filesystem::path& file) {
  std::filesystem::path made = file;
  made += ".new";
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(made.string() + suffix, ec);
  const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::close(fd);
  sqlite3* db = nullptr;
  bool ok = open_connection(made.string(), SQLITE_OPEN_READWRITE, db) == SQLITE_OK &&
            exec(db, create_table_sql) == SQLITE_OK;
  ok = sqlite3_close(db) == SQLITE_OK && ok;
  // A link, not a rename: a store another process made meanwhile is never replaced.
  if (ok && ::link(made.c_str(), file.c_str()) != 0 && errno != EEXIST && !std::filesystem::exists(file, ec))
    std::filesystem::rename(made, file, ec);  // a file system without hard links
  std::filesystem::remove(made, ec);
}

std::string size_of(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return "size unknown";
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

// Opening is a sequence of checks that each can find the file damaged, foreign or unreachable;
// kept out of the class's interface.
struct PrefsOpener {
  static Outcome open_file(PrefsStore& store, const std::filesystem::path& file, PrefsStore::Map& loaded,
                           std::string& reason);
  static Outcome inspect(sqlite3* db, const std::filesystem::path& file, bool writable, PrefsStore::Map& loaded,
                         std::string& reason);
  static Outcome load(sqlite3* db, PrefsStore::Map& loaded, std::string& reason);
  static bool open_memory(PrefsStore& store);
  static bool prepare(PrefsStore& store, int& rc);
  static PrefsStore::Map salvage(const std::filesystem::path& damaged, int& lost);
  static void start_fresh(PrefsStore& store, const std::filesystem::path& file, const std::string& reason);
};

// Rows of unknown kind or bad value (a hand edit) are skipped with a warning. On a read error the
// rows read so far stay in `loaded`.
Outcome PrefsOpener::load(sqlite3* db, PrefsStore::Map& loaded, std::string& reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return classify(rc);
  }
  int skipped = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    StoredColumn value;
    switch (sqlite3_column_type(stmt, 2)) {
      case SQLITE_INTEGER:
        value.type = StoredType::integer;
        value.integer = sqlite3_column_int64(stmt, 2);
        break;
      case SQLITE_FLOAT:
        value.type = StoredType::real;
        value.real = sqlite3_column_double(stmt, 2);
        break;
      case SQLITE_BLOB:
      case SQLITE_TEXT:
        value.type = StoredType::bytes;
        value.bytes = column_bytes(stmt, 2);
        break;
      default:
        break;
    }
    auto decoded = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER ? row_value(sqlite3_column_int64(stmt, 1), value)
                                                                  : std::nullopt;
    if (!decoded) {
      ++skipped;
      continue;
    }
    loaded.insert_or_assign(std::string(column_bytes(stmt, 0)), std::move(*decoded));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    return classify(rc);
  }
  if (skipped > 0) log::warning("prefs: skipped {} rows of unknown kind or bad value", skipped);
  return Outcome::ok;
}

Outcome PrefsOpener::inspect(sqlite3* db, const std::filesystem::path& file, bool writable, PrefsStore::Map& loaded,
                             std::string& reason) {
  // The layout first: a file of another program is refused before anything in it changes.
  Outcome out = check_layout(db, reason);
  if (out == Outcome::ok) out = quick_check(db, reason);
  if (out == Outcome::ok && writable) out = set_up_for_writing(db, file, reason);
  if (out == Outcome::ok) out = load(db, loaded, reason);
  return out;
}

bool PrefsOpener::prepare(PrefsStore& s, int& rc) {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&s.upsert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&s.delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&s.delete_all_, "DELETE FROM prefs"},
      // Immediate, so that a second writer (the prefs tool) is met at the start, not mid-way.
      {&s.begin_, "BEGIN IMMEDIATE"},
      {&s.commit_, "COMMIT"},
      {&s.rollback_, "ROLLBACK"},
  };
  for (const auto& [stmt, sql] : statements) {
    rc = sqlite3_prepare_v3(s.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

// Read-write first; then read-only; then without locks or journal files at all. A file found
// damaged, foreign or locked on the way is not tried further.
Outcome PrefsOpener::open_file(PrefsStore& s, const std::filesystem::path& file, PrefsStore::Map& loaded,
                               std::string& reason) {
  s.close_db();
  sqlite3* db = nullptr;
  int rc = open_connection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
  if (rc != SQLITE_OK) reason = sqlite3_errstr(rc);
  if (db) {
    const bool writable = sqlite3_db_readonly(db, "main") == 0;
    Outcome out = inspect(db, file, writable, loaded, reason);
    if (out == Outcome::ok && writable) {
      s.db_ = db;
      // Saves happen during frames: a short wait there, and a failed save is retried later.
      sqlite3_busy_timeout(db, 200);
      if (prepare(s, rc)) return Outcome::ok;
      reason = sqlite3_errmsg(db);
      s.close_db();
      return classify(rc);
    }
    if (out == Outcome::ok) out = Outcome::read_only;
    close_untouched(db);
    if (out != Outcome::unavailable) return out;
  }
  const std::pair<std::string, int> read_only_ways[] = {
      {file.string(), SQLITE_OPEN_READONLY},
      {immutable_uri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
  };
  for (const auto& [target, flags] : read_only_ways) {
    if (open_connection(target, flags, db) != SQLITE_OK) continue;
    loaded.clear();
    std::string why;
    const Outcome out = inspect(db, file, false, loaded, why);
    close_untouched(db);
    if (out == Outcome::ok) return Outcome::read_only;
    if (out != Outcome::unavailable) {
      reason = why;
      return out;
    }
  }
  loaded.clear();
  return Outcome::unavailable;
}

bool PrefsOpener::open_memory(PrefsStore& s) {
  s.close_db();
  s.file_.clear();
  int rc = sqlite3_open_v2(":memory:", &s.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = exec(s.db_, std::string(table_sql).c_str());
  if (rc == SQLITE_OK && prepare(s, rc)) return true;
  // Out of memory at start-up: the map alone still serves the run.
  s.close_db();
  return false;
}

// What SQLite still reads of the damaged file comes first: it sees the write-ahead log, so it is
// the newest. Only when its scan breaks off does the page walk add the rows it could not reach
// (a walk of a file SQLite reads whole could bring back stale copies of rows).
PrefsStore::Map PrefsOpener::salvage(const std::filesystem::path& damaged, int& lost) {
  PrefsStore::Map rows;
  lost = 0;
  sqlite3* db = nullptr;
  if (open_connection(damaged.string(), SQLITE_OPEN_READONLY, db) == SQLITE_OK) {
    std::string ignored;
    const bool read_whole = check_layout(db, ignored) == Outcome::ok && load(db, rows, ignored) == Outcome::ok;
    close_untouched(db);
    if (read_whole) return rows;
  }
  std::string bytes;
  if (FILE* f = std::fopen(damaged.c_str(), "rb")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  SalvagedRows found = salvage_pages(bytes);
  const std::size_t walked = found.rows.size();
  for (auto& e : found.rows) rows.try_emplace(std::move(e.key), std::move(e.value));
  // Rows only SQLite read are ones the walk counted lost.
  lost = std::max(0, found.lost - static_cast<int>(rows.size() - walked));
  return rows;
}

// The file is damaged: set it aside, salvage what reads into a fresh store, say what was kept.
void PrefsOpener::start_fresh(PrefsStore& s, const std::filesystem::path& file, const std::string& reason) {
  const std::string name = file.string();
  const std::string size = size_of(file);
  std::string err;
  const auto moved = set_aside(file, err);
  int lost = 0;
  if (!moved) {
    // Left where it is (a read-only folder, say): what reads of it still serves this run.
    PrefsStore::Map kept = salvage(file, lost);
    log::warning("prefs: {} is damaged ({}, {}) and could not be moved aside ({}); kept {} rows in memory for "
                 "this run",
                 name, reason, size, err, kept.size());
    open_memory(s);
    s.values_ = std::move(kept);
    return;
  }
  prune_set_aside(file);
  PrefsStore::Map kept = salvage(*moved, lost);
  PrefsStore::Map ignored;
  std::string why;
  const Outcome out = open_file(s, file, ignored, why);
  log::warning("prefs: {} is damaged ({}, {}); moved it to {}; kept {} rows in a fresh store, lost {}", name, reason,
               size, moved->string(), kept.size(), lost == 0 && kept.empty() ? std::string("whatever it held")
                                                                              : "about " + std::to_string(lost));
  s.values_ = std::move(kept);
  s.file_ = file;
  s.mark_all_dirty();
  if (out == Outcome::ok) {
    make_private(file);
    s.save();
  } else {
    log::warning("prefs: no fresh store could be made at {} ({}); keeping preferences in memory for this run and "
                 "trying again to save",
                 name, why);
  }
}

std::unique_ptr<PrefsStore> PrefsStore::open_in_memory() {
  std::unique_ptr<PrefsStore> store(new PrefsStore);
  PrefsOpener::open_memory(*store);
  return store;
}

std::string PrefsStore::check(const std::filesystem::path& db_file) {
  std::string reason;
  const Outcome out = first_look(db_file, true, reason);
  if (out == Outcome::foreign) return db_file.string() + " is " + reason + "; it is left untouched";
  if (out == Outcome::locked) return db_file.string() + " is locked by another program (" + reason + ")";
  return {};
}

std::unique_ptr<PrefsStore> PrefsStore::open(const std::filesystem::path& db_file) {
  std::unique_ptr<PrefsStore> store(new PrefsStore);
  const std::string name = db_file.string();
  std::error_code ec;
  if (db_file.has_parent_path()) create_private_dirs(db_file.parent_path(), ec);
  if (!std::filesystem::exists(db_file, ec)) {
    make_new_store(db_file);
  } else if (const auto size = std::filesystem::file_size(db_file, ec); !ec && size <= 1) {
    // SQLite takes a file of 0 or 1 byte for a new store: say that what it held is gone.
    log::warning("prefs: {} is cut to {}: whatever it held is lost; starting a fresh store", name, size_of(db_file));
  }

  std::string reason;
  Map loaded;
  Outcome out = first_look(db_file, false, reason);
  if (out == Outcome::ok) out = PrefsOpener::open_file(*store, db_file, loaded, reason);
  switch (out) {
    case Outcome::ok:
      store->values_ = std::move(loaded);
      store->file_ = db_file;
      make_private(db_file);
      break;
    case Outcome::damaged:
      PrefsOpener::start_fresh(*store, db_file, reason);
      break;
    case Outcome::read_only:
      log::warning("prefs: {} cannot be written; loaded it read-only: changes last for this run, and saving is "
                   "tried again",
                   name);
      store->values_ = std::move(loaded);
      store->file_ = db_file;
      break;
    case Outcome::foreign:
    case Outcome::locked:
      store->refusal_ = reason;
      log::warning("prefs: {} is refused ({}) and left untouched; keeping preferences in memory for this run", name,
                   reason);
      PrefsOpener::open_memory(*store);
      break;
    case Outcome::unavailable:
      log::warning("prefs: cannot open {} ({}); keeping preferences in memory for this run and trying again to save",
                   name, reason);
      store->file_ = db_file;
      break;
  }
  return store;
}

bool PrefsStore::attach() {
  Map ignored;
  std::string reason;
  if (PrefsOpener::open_file(*this, file_, ignored, reason) != Outcome::ok) return false;
  log::info("prefs: {} can be written again", file_.string());
  make_private(file_);
  return true;
}

void PrefsStore::recover_from_damage(const std::string& why) {
  const std::filesystem::path file = file_;
  close_db();
  file_.clear();
  std::string err;
  std::string reason;
  Map fresh;
  const auto moved = set_aside(file, err);
  if (moved) prune_set_aside(file);
  if (moved && PrefsOpener::open_file(*this, file, fresh, reason) == Outcome::ok) {
    file_ = file;
    log::warning("prefs: {} became damaged ({}); moved it to {} and started a fresh store with every "
                 "preference of this run",
                 file.string(), why, moved->string());
  } else {
    log::warning("prefs: {} became damaged ({}) and no fresh store could replace it ({}); keeping "
                 "preferences in memory for this run",
                 file.string(), why, moved ? reason : err);
    PrefsOpener::open_memory(*this);
  }
  // The new database is empty: every key is to be written.
  mark_all_dirty();
}

}  // namespace engine
