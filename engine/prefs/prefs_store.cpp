#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/base/log.h"

namespace engine {

namespace {

enum class OpenResult { ok, read_only, damaged, unavailable };

bool is_damage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string_view column_bytes(sqlite3_stmt* stmt, int col) {
  const void* data = sqlite3_column_blob(stmt, col);
  const int size = sqlite3_column_bytes(stmt, col);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Bytes with an explicit length: keys and values are any bytes, NUL included. Bound without a
// copy: the caller keeps them alive until the statement has run and its bindings are cleared.
int bind_bytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  // A null pointer would bind NULL rather than an empty blob.
  static const char empty = 0;
  return sqlite3_bind_blob(stmt, index, bytes.empty() ? &empty : bytes.data(),
                           static_cast<int>(bytes.size()), SQLITE_STATIC);
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool has_prefs_table(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &stmt,
                         nullptr) != SQLITE_OK)
    return false;
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return found;
}

std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += std::string(suffix);
  return out;
}

// Renames the damaged file and its -wal/-shm companions next to it, to a name no earlier move
// used. Returns the new name of the main file, or nothing (with err set) when it could not move.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, std::string& err) {
  namespace fs = std::filesystem;
  const std::string base = ".damaged-" + utc_stamp();
  fs::path target;
  std::error_code ec;
  for (int n = 1;; ++n) {
    target = with_suffix(file, n == 1 ? base : base + "-" + std::to_string(n));
    if (!fs::exists(target, ec) && !fs::exists(with_suffix(target, "-wal"), ec)) break;
    if (n > 1000) {
      err = "no free name to move it to";
      return std::nullopt;
    }
  }
  if (fs::exists(file, ec)) {
    fs::rename(file, target, ec);
    if (ec) {
      err = ec.message();
      return std::nullopt;
    }
  }
  // The companions only make sense with the file they belong to; a failure to move them would
  // let the fresh store pick up a stale log, so remove them as a last resort.
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = with_suffix(file, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, with_suffix(target, companion), ec);
    if (ec) fs::remove(from, ec);
  }
  return target;
}

}  // namespace

// Opening is a sequence of checks that each can find the file damaged or unreachable; kept out
// of the class's interface.
struct PrefsOpener {
  static OpenResult open_file(PrefsStore& store, const std::filesystem::path& file, PrefsStore::Map& loaded,
                              std::string& reason);
  static bool open_memory(PrefsStore& store);
  static bool prepare(PrefsStore& store, int& rc);
  static OpenResult load(sqlite3* db, PrefsStore::Map& loaded, std::string& reason);
};

OpenResult PrefsOpener::load(sqlite3* db, PrefsStore::Map& loaded, std::string& reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return is_damage(rc) ? OpenResult::damaged : OpenResult::unavailable;
  }
  int skipped = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key(column_bytes(stmt, 0));
    const int type = sqlite3_column_type(stmt, 2);
    switch (sqlite3_column_int(stmt, 1)) {
      case static_cast<int>(PrefsStore::Kind::int32): {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
          ++skipped;
          continue;
        }
        loaded.insert_or_assign(std::move(key), PrefsStore::Value(static_cast<std::int32_t>(v)));
        break;
      }
      case static_cast<int>(PrefsStore::Kind::float32):
        if (type == SQLITE_NULL) {
          // SQLite keeps a NaN as NULL.
          loaded.insert_or_assign(std::move(key), PrefsStore::Value(std::numeric_limits<float>::quiet_NaN()));
        } else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
          loaded.insert_or_assign(std::move(key),
                                  PrefsStore::Value(static_cast<float>(sqlite3_column_double(stmt, 2))));
        } else {
          ++skipped;
        }
        break;
      case static_cast<int>(PrefsStore::Kind::string):
        if (type != SQLITE_BLOB && type != SQLITE_TEXT) {
          ++skipped;
          continue;
        }
        loaded.insert_or_assign(std::move(key), PrefsStore::Value(std::string(column_bytes(stmt, 2))));
        break;
      default:
        ++skipped;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db);
    return is_damage(rc) ? OpenResult::damaged : OpenResult::unavailable;
  }
  if (skipped > 0) log::warning("prefs: skipped {} rows of unknown kind or bad value", skipped);
  return OpenResult::ok;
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

OpenResult PrefsOpener::open_file(PrefsStore& s, const std::filesystem::path& file, PrefsStore::Map& loaded,
                                  std::string& reason) {
  int rc = sqlite3_open_v2(file.c_str(), &s.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = s.db_ ? sqlite3_errmsg(s.db_) : sqlite3_errstr(rc);
    s.close_db();
    return OpenResult::unavailable;
  }
  sqlite3_extended_result_codes(s.db_, 1);
  // Waits for a short write by another process (the prefs tool) rather than failing at once.
  sqlite3_busy_timeout(s.db_, 200);

  auto fail = [&](int code) {
    reason = sqlite3_errmsg(s.db_);
    s.close_db();
    return is_damage(code) ? OpenResult::damaged : OpenResult::unavailable;
  };

  // quick_check reads every page, so a truncated or overwritten file shows here and not in the
  // middle of a game.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(s.db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  std::string verdict;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    if (!verdict.empty()) verdict += "; ";
    verdict += column_bytes(check, 0);
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_DONE) return fail(rc);
  if (verdict != "ok") {
    reason = "integrity check: " + verdict.substr(0, 200);
    s.close_db();
    return OpenResult::damaged;
  }

  // A database of another layout is rejected before anything in it changes.
  const bool has_table = has_prefs_table(s.db_);
  if (has_table) {
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(s.db_, "SELECT key, kind, value FROM prefs", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
      reason = std::string("not a preferences store: ") + sqlite3_errmsg(s.db_);
      s.close_db();
      return OpenResult::damaged;
    }
  }

  const bool read_only = sqlite3_db_readonly(s.db_, "main") == 1;
  if (!read_only) {
    // WAL with synchronous=NORMAL: a commit is an append without fsync, and a crash of the game
    // never loses a committed write (only a power cut can lose the last ones).
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(s.db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(mode);
    const std::string journal = rc == SQLITE_ROW ? std::string(column_bytes(mode, 0)) : std::string();
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return fail(rc);
    if (journal != "wal") log::info("prefs: {} stays in journal mode {}", file.string(), journal);
    if ((rc = exec(s.db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    rc = exec(s.db_, "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc);
  }

  if (read_only && !has_table) {
    // An empty write-protected file: nothing to load, and nothing damaged either.
    s.close_db();
    return OpenResult::read_only;
  }
  const OpenResult loaded_ok = load(s.db_, loaded, reason);
  if (loaded_ok != OpenResult::ok) {
    s.close_db();
    return loaded_ok;
  }
  if (read_only) {
    s.close_db();
    return OpenResult::read_only;
  }
  if (!prepare(s, rc)) return fail(rc);
  s.file_ = file;
  return OpenResult::ok;
}

bool PrefsOpener::open_memory(PrefsStore& s) {
  s.close_db();
  s.file_.clear();
  int rc = sqlite3_open_v2(":memory:", &s.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = exec(s.db_, "CREATE TABLE prefs(key BLOB PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID");
  if (rc == SQLITE_OK && prepare(s, rc)) return true;
  // Out of memory at start-up: the map alone still serves the run.
  s.close_db();
  return false;
}

std::unique_ptr<PrefsStore> PrefsStore::open_in_memory() {
  std::unique_ptr<PrefsStore> store(new PrefsStore);
  PrefsOpener::open_memory(*store);
  return store;
}

std::unique_ptr<PrefsStore> PrefsStore::open(const std::filesystem::path& db_file) {
  std::unique_ptr<PrefsStore> store(new PrefsStore);
  const std::string name = db_file.string();
  std::error_code ec;
  if (db_file.has_parent_path()) std::filesystem::create_directories(db_file.parent_path(), ec);

  std::string reason;
  Map loaded;
  OpenResult result = PrefsOpener::open_file(*store, db_file, loaded, reason);
  if (result == OpenResult::damaged) {
    std::string err;
    const auto moved = move_aside(db_file, err);
    if (!moved) {
      log::warning("prefs: {} is damaged ({}) and could not be moved aside ({}); keeping preferences in "
                   "memory for this run",
                   name, reason, err);
      PrefsOpener::open_memory(*store);
      return store;
    }
    log::warning("prefs: {} is damaged ({}); moved it to {} and started a fresh store", name, reason,
                 moved->string());
    loaded.clear();
    result = PrefsOpener::open_file(*store, db_file, loaded, reason);
  }
  switch (result) {
    case OpenResult::ok:
      store->values_ = std::move(loaded);
      break;
    case OpenResult::read_only:
      log::warning("prefs: {} is read-only; changes last for this run only", name);
      store->values_ = std::move(loaded);
      PrefsOpener::open_memory(*store);
      break;
    case OpenResult::damaged:
    case OpenResult::unavailable:
      log::warning("prefs: cannot open {} ({}); keeping preferences in memory for this run", name, reason);
      PrefsOpener::open_memory(*store);
      break;
  }
  return store;
}

PrefsStore::~PrefsStore() {
  if (has_pending()) commit();
  close_db();
}

void PrefsStore::close_db() {
  for (sqlite3_stmt** stmt : {&upsert_, &delete_, &delete_all_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Reads

int PrefsStore::get_int(std::string_view key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  if (const auto* f = std::get_if<float>(&it->second)) {
    if (std::isnan(*f)) return 0;
    // 2^31 is exact in float; anything at or beyond it saturates.
    if (*f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (*f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(*f);
  }
  return def;
}

float PrefsStore::get_float(std::string_view key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return static_cast<float>(*i);
  return def;
}

std::string PrefsStore::get_string(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  }
  return std::string(def);
}

bool PrefsStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefsStore::Entry> PrefsStore::entry(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return Entry{it->first, it->second};
}

std::vector<PrefsStore::Entry> PrefsStore::list() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(Entry{key, value});
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

// Writes

void PrefsStore::mark_dirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

template <typename T>
void PrefsStore::write(std::string_view key, T&& value) {
  using Stored = std::conditional_t<std::is_same_v<std::decay_t<T>, std::string_view>, std::string, std::decay_t<T>>;
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), Value(std::in_place_type<Stored>, value));
  } else if (auto* held = std::get_if<Stored>(&it->second)) {
    // Rewriting what the database already holds needs no commit (the profile writes the name
    // every frame).
    if (*held == value) return;
    *held = value;
  } else {
    it->second.template emplace<Stored>(value);
  }
  mark_dirty(key);
}

void PrefsStore::set_int(std::string_view key, std::int32_t value) { write(key, value); }
void PrefsStore::set_float(std::string_view key, float value) { write(key, value); }
void PrefsStore::set_string(std::string_view key, std::string_view value) { write(key, value); }

bool PrefsStore::delete_key(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  mark_dirty(key);
  return true;
}

void PrefsStore::clear() {
  values_.clear();
  dirty_.clear();
  clear_pending_ = true;
}

// Commits

bool PrefsStore::save() {
  if (!has_pending()) return true;
  return commit();
}

void PrefsStore::tick(double real_seconds_now) {
  const double previous = last_tick_;
  last_tick_ = real_seconds_now;
  if (!has_pending()) {
    pending_since_ = -1.0;
    return;
  }
  // The writes came after the previous tick, so count from there.
  if (pending_since_ < 0.0 || pending_since_ > real_seconds_now)
    pending_since_ = previous >= 0.0 && previous <= real_seconds_now ? previous : real_seconds_now;
  if (real_seconds_now - pending_since_ >= 1.0) {
    // A failed commit is tried again a second later.
    if (!commit()) pending_since_ = real_seconds_now;
  }
}

bool PrefsStore::commit() {
  if (!db_) {
    // No database at all (not even in memory): the map is all there is.
    dirty_.clear();
    clear_pending_ = false;
    pending_since_ = -1.0;
    return true;
  }
  int rc = SQLITE_OK;
  if (!try_commit(rc) && is_damage(rc) && persistent()) {
    // The file went bad under us; everything it should hold is in memory, so write all of it to a
    // fresh store.
    recover_from_damage(sqlite3_errstr(rc));
    if (!db_) return commit();
    try_commit(rc);
  }
  if (rc != SQLITE_DONE) {
    if (!save_failing_) {
      log::error("prefs: saving {} failed ({}); keeping the changes and trying again",
                 persistent() ? file_.string() : std::string("the in-memory store"), sqlite3_errstr(rc));
    }
    save_failing_ = true;
    return false;
  }
  if (save_failing_) log::info("prefs: saving works again");
  save_failing_ = false;
  dirty_.clear();
  clear_pending_ = false;
  pending_since_ = -1.0;
  return true;
}

bool PrefsStore::try_commit(int& rc) {
  auto run = [&](sqlite3_stmt* stmt) {
    rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };
  bool ok = run(begin_);
  if (ok && clear_pending_) ok = run(delete_all_);
  for (auto key = dirty_.begin(); ok && key != dirty_.end(); ++key) {
    const auto it = values_.find(*key);
    if (it == values_.end()) {
      bind_bytes(delete_, 1, *key);
      ok = run(delete_);
      continue;
    }
    bind_bytes(upsert_, 1, *key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(it->second.index()) + 1);
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
      sqlite3_bind_int(upsert_, 3, *i);
    } else if (const auto* f = std::get_if<float>(&it->second)) {
      sqlite3_bind_double(upsert_, 3, *f);
    } else {
      bind_bytes(upsert_, 3, std::get<std::string>(it->second));
    }
    ok = run(upsert_);
  }
  if (ok) ok = run(commit_);
  if (!ok && !sqlite3_get_autocommit(db_)) {
    const int failed = rc;
    run(rollback_);
    rc = failed;
  }
  return ok;
}

void PrefsStore::recover_from_damage(const std::string& why) {
  const std::filesystem::path file = file_;
  close_db();
  file_.clear();
  std::string err;
  std::string reason;
  Map fresh;
  const auto moved = move_aside(file, err);
  if (moved && PrefsOpener::open_file(*this, file, fresh, reason) == OpenResult::ok) {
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
  clear_pending_ = false;
  dirty_.clear();
  for (const auto& [key, value] : values_) dirty_.insert(key);
}

std::string_view kind_name(PrefsStore::Kind kind) {
  switch (kind) {
    case PrefsStore::Kind::int32:
      return "int";
    case PrefsStore::Kind::float32:
      return "float";
    case PrefsStore::Kind::string:
      return "string";
  }
  return "?";
}

}  // namespace engine
