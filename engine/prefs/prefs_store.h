#pragma once
// The preferences store: a flat persistent map from byte-string keys to int32, float or string
// values, kept in one SQLite file.
//
// Reads come from memory. A write is visible to every later read at once and becomes pending;
// save() commits every pending write (deletes included) in one transaction, and tick() does so
// once writes have been pending for a second. Writes never touch SQLite, so the game can write
// every frame. Opening never throws and never drops data that can still be read:
//   - a store locked by another program is waited for (a few seconds, with backoff);
//   - a store that cannot be written (a read-only or full disk, no room for its -wal/-shm files) is
//     loaded read-only, or without those files; changes last for the run and each save tries the
//     file again;
//   - a damaged store is set aside (the newest few copies are kept) after every row that still
//     reads is salvaged into the fresh one;
//   - a file of another layout, or one still locked, is refused and left untouched: refusal() says
//     why and the store lives in memory (front ends check() first and do not start on it).
// The file is opened with triggers, views and functions from its schema turned off.
//
// Reading a key with another kind than it was written with:
//   int read of a float     -> the float truncated toward zero, saturated to the int32 range,
//                              NaN gives 0 (the typewriter effect reads the float "Music" this way
//                              and only tests against 0)
//   float read of an int    -> the int converted to float (nearest float)
//   string read of a number -> the reader's default
//   number read of a string -> the reader's default
//   has_key()               -> true whatever the kind
//
// Not thread-safe: the game calls it from its main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
 public:
  // The stored kind; the numbers are what the database's kind column holds.
  enum class Kind : std::uint8_t { int32 = 1, float32 = 2, string = 3 };
  // The alternative held is the kind: index 0 int32, 1 float, 2 string.
  using Value = std::variant<std::int32_t, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
    Kind kind() const { return static_cast<Kind>(value.index() + 1); }
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Opens (or creates) the store in db_file. Never fails; see the file comment.
  static std::unique_ptr<PrefsStore> open(const std::filesystem::path& db_file);
  // A store that keeps nothing after the run: headless tests and the last-resort fallback.
  static std::unique_ptr<PrefsStore> open_in_memory();
  // Why the file must not be used (another layout, or locked by another program), or "" when
  // open() may go ahead. Reads only.
  static std::string check(const std::filesystem::path& db_file);

  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;
  // Commits what is still pending.
  ~PrefsStore();

  // The game's operations.
  int get_int(std::string_view key, int def = 0) const;
  void set_int(std::string_view key, std::int32_t value);
  float get_float(std::string_view key, float def = 0.0f) const;
  void set_float(std::string_view key, float value);
  std::string get_string(std::string_view key, std::string_view def = {}) const;
  void set_string(std::string_view key, std::string_view value);
  bool has_key(std::string_view key) const;
  // Commits every pending write in one transaction; nothing to do when nothing is pending.
  // Returns false (and logs) when the commit failed; the writes then stay pending for a retry.
  bool save();

  // For tools and the console.
  // Returns whether the key existed.
  bool delete_key(std::string_view key);
  void clear();
  std::vector<Entry> list() const;  // sorted by key bytes
  std::optional<Entry> entry(std::string_view key) const;
  bool has_pending() const { return clear_pending_ || !dirty_.empty(); }
  // Called every frame with the real (unscaled) clock; commits once writes have been pending for
  // at least a second.
  void tick(double real_seconds_now);

  // Where the store lives; empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }
  // Whether saves reach the file now (false while it is read-only, unreachable or refused).
  bool persistent() const { return !file_.empty() && db_ != nullptr; }
  // Why the file was refused; empty when it was not.
  const std::string& refusal() const { return refusal_; }

 private:
  // Lookups by string_view without building a std::string per call.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  PrefsStore() = default;
  void mark_dirty(std::string_view key);
  template <typename T>
  void write(std::string_view key, T&& value);
  bool commit();
  bool try_commit(int& rc);
  bool attach();
  void mark_all_dirty();
  void recover_from_damage(const std::string& why);
  void close_db();

  Map values_;
  KeySet dirty_;  // keys whose current state (value or absence) is not yet in the database
  bool clear_pending_ = false;
  double pending_since_ = -1.0;  // real time the pending writes were first seen; < 0 when unknown
  double last_tick_ = -1.0;
  bool save_failing_ = false;

  // A store with a file but no database is detached: it saves by attaching again.
  std::filesystem::path file_;
  std::string refusal_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* delete_all_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;

  friend struct PrefsOpener;
};

// "int", "float" or "string".
std::string_view kind_name(PrefsStore::Kind kind);

}  // namespace engine
