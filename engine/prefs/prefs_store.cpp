#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/base/log.h"
#include "engine/prefs/sqlite_codes.h"

namespace engine {

namespace {

// Bytes with an explicit length: keys and values are any bytes, NUL included. Bound without a
// copy: the caller keeps them alive until the statement has run and its bindings are cleared.
int bind_bytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  // A null pointer would bind NULL rather than an empty blob.
  static const char empty = 0;
  return sqlite3_bind_blob(stmt, index, bytes.empty() ? &empty : bytes.data(),
                           static_cast<int>(bytes.size()), SQLITE_STATIC);
}

}  // namespace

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
  if (!db_ && file_.empty()) {
    // No database at all (not even in memory): the map is all there is.
    dirty_.clear();
    clear_pending_ = false;
    pending_since_ = -1.0;
    return true;
  }
  if (!db_ && !attach()) {
    // Detached from a file that cannot be written (yet): keep everything pending and try again.
    if (!save_failing_) log::warning("prefs: {} still cannot be written; keeping the changes for this run", file_.string());
    save_failing_ = true;
    return false;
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

void PrefsStore::mark_all_dirty() {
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
