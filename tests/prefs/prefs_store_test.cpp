#include "engine/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/prefs/log_test.h"
#include "tests/prefs/temp_dir.h"

namespace {

using engine::PrefsStore;
using Kind = PrefsStore::Kind;
using prefs_test::logged;
using prefs_test::TempDir;

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

class PrefsStoreTest : public prefs_test::QuietLogTest {
 protected:

  std::unique_ptr<PrefsStore> open() { return PrefsStore::open(file); }

  TempDir dir;
  std::filesystem::path file = dir / "prefs.sqlite";
};

// The one rule for reading a key with another kind than it was written with.
TEST_F(PrefsStoreTest, ReadsOfAnotherKindFollowOneRule) {
  struct Case {
    const char* what;
    PrefsStore::Value written;
    int as_int;         // get_int(key, -7)
    float as_float;     // get_float(key, -7.5)
    std::string as_str; // get_string(key, "def")
  };
  const Case cases[] = {
      {"int", std::int32_t{42}, 42, 42.0f, "def"},
      {"negative int", std::int32_t{-3}, -3, -3.0f, "def"},
      {"int beyond float precision", std::int32_t{16777217}, 16777217, 16777216.0f, "def"},
      {"float", 0.75f, 0, 0.75f, "def"},
      {"float above one", 1.9f, 1, 1.9f, "def"},
      {"negative float truncates toward zero", -2.7f, -2, -2.7f, "def"},
      {"huge float saturates", 1e20f, int_max, 1e20f, "def"},
      {"2^31 saturates", 2147483648.0f, int_max, 2147483648.0f, "def"},
      {"huge negative float saturates", -1e20f, int_min, -1e20f, "def"},
      {"-2^31 is exact", -2147483648.0f, int_min, -2147483648.0f, "def"},
      {"infinity", inf_f, int_max, inf_f, "def"},
      {"-infinity", -inf_f, int_min, -inf_f, "def"},
      {"string", std::string("12"), -7, -7.5f, "12"},
      {"empty string", std::string(), -7, -7.5f, ""},
  };
  auto store = PrefsStore::open_in_memory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int32_t>) store->set_int("k", v);
          if constexpr (std::is_same_v<T, float>) store->set_float("k", v);
          if constexpr (std::is_same_v<T, std::string>) store->set_string("k", v);
        },
        c.written);
    EXPECT_EQ(store->get_int("k", -7), c.as_int);
    EXPECT_EQ(store->get_float("k", -7.5f), c.as_float);
    EXPECT_EQ(store->get_string("k", "def"), c.as_str);
    EXPECT_TRUE(store->has_key("k"));
    ASSERT_TRUE(store->entry("k"));
    EXPECT_EQ(store->entry("k")->value, c.written);
  }
  // A NaN "Music" read as an integer is 0 (the typewriter's test), and stays NaN as a float.
  store->set_float("Music", nan_f);
  EXPECT_EQ(store->get_int("Music", 5), 0);
  EXPECT_TRUE(std::isnan(store->get_float("Music", 5.0f)));
}

TEST_F(PrefsStoreTest, AbsentKeysReadAsTheDefault) {
  auto store = PrefsStore::open_in_memory();
  EXPECT_EQ(store->get_int("once"), 0);
  EXPECT_EQ(store->get_int("once", 9), 9);
  EXPECT_EQ(store->get_float("Music"), 0.0f);
  EXPECT_EQ(store->get_float("Music", 0.5f), 0.5f);
  EXPECT_EQ(store->get_string("PlayerName"), "");
  EXPECT_EQ(store->get_string("LastRewarded", "0"), "0");
  EXPECT_FALSE(store->has_key("once"));
  EXPECT_FALSE(store->entry("once"));
  EXPECT_FALSE(store->has_pending());
}

TEST_F(PrefsStoreTest, AWriteReplacesValueAndKind) {
  auto store = open();
  store->set_int("Music", 1);
  store->set_float("Music", 0.25f);
  EXPECT_EQ(store->entry("Music")->kind(), Kind::float32);
  store->set_string("Music", "loud");
  store->save();
  store.reset();
  store = open();
  EXPECT_EQ(store->entry("Music")->kind(), Kind::string);
  EXPECT_EQ(store->get_string("Music"), "loud");
  EXPECT_EQ(store->get_float("Music", -1.0f), -1.0f);
}

TEST_F(PrefsStoreTest, SavedValuesSurviveReopening) {
  const std::vector<PrefsStore::Entry> written = {
      {"Control", std::int32_t{2}},
      {"LastPositionX", -12.5f},
      {"LastRewarded", std::string("638448066150000000")},
      {"LastRotationW", 0.70710677f},
      {"Music", nan_f},  // SQLite keeps NaN as NULL
      {"PlayerName", std::string("Zoë \"Z\" O'Neil")},
      {"Sound", inf_f},
      {"TotalScore", int_min},
      {"Vehicle3", int_max},
      {"tiny", std::numeric_limits<float>::denorm_min()},
  };
  {
    auto store = open();
    for (const auto& e : written) {
      if (auto* i = std::get_if<std::int32_t>(&e.value)) store->set_int(e.key, *i);
      if (auto* f = std::get_if<float>(&e.value)) store->set_float(e.key, *f);
      if (auto* s = std::get_if<std::string>(&e.value)) store->set_string(e.key, *s);
    }
    EXPECT_TRUE(store->has_pending());
    EXPECT_TRUE(store->save());
    EXPECT_FALSE(store->has_pending());
  }
  auto store = open();
  const auto listed = store->list();
  ASSERT_EQ(listed.size(), written.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(written[i].key);
    EXPECT_EQ(listed[i].key, written[i].key) << "list() is sorted by key";
    EXPECT_EQ(listed[i].kind(), written[i].kind());
    if (written[i].key == "Music") {
      EXPECT_TRUE(std::isnan(std::get<float>(listed[i].value)));
    } else {
      EXPECT_EQ(listed[i].value, written[i].value);
    }
  }
  EXPECT_FALSE(logged("damaged"));
}

TEST_F(PrefsStoreTest, KeysAndValuesMayHoldAnyBytes) {
  using namespace std::string_literals;
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {""s, "empty key"s},
      {"nul\0inside"s, "value\0with\0nuls"s},
      {"nul\0"s, "a prefix of the key above"s},
      {"'; DROP TABLE prefs; --"s, "\"quoted\" 'both'"s},
      {"\xff\xfe binary"s, "\x00\x01\x02\xff"s},
      {"line\nbreak"s, ""s},
      {"ünïcødé"s, "名前"s},
  };
  {
    auto store = open();
    for (const auto& [k, v] : pairs) store->set_string(k, v);
    store->set_int("nul\0int"s, 5);
    store->save();
  }
  auto store = open();
  for (const auto& [k, v] : pairs) {
    SCOPED_TRACE(engine::kind_name(Kind::string));
    ASSERT_TRUE(store->has_key(k)) << k.size();
    EXPECT_EQ(store->get_string(k, "absent"), v);
  }
  EXPECT_EQ(store->get_int("nul\0int"s), 5);
  EXPECT_FALSE(store->has_key("nul"));
  EXPECT_EQ(store->list().size(), pairs.size() + 1);
}

TEST_F(PrefsStoreTest, DeletesAndClearArePendingUntilSaved) {
  {
    auto store = open();
    store->set_int("a", 1);
    store->set_int("b", 2);
    store->set_int("c", 3);
    store->save();
    EXPECT_TRUE(store->delete_key("b"));
    EXPECT_FALSE(store->delete_key("b")) << "already gone";
    EXPECT_FALSE(store->delete_key("never"));
    EXPECT_FALSE(store->has_key("b"));
    EXPECT_EQ(store->get_int("b", -1), -1);
    EXPECT_TRUE(store->has_pending());
    {
      auto other = open();  // a second reader sees only what is committed
      EXPECT_TRUE(other->has_key("b"));
    }
    store->save();
  }
  {
    auto store = open();
    EXPECT_TRUE(store->has_key("a"));
    EXPECT_FALSE(store->has_key("b"));
    EXPECT_TRUE(store->has_key("c"));
    // Deleting then writing again leaves the new value; writing then deleting leaves nothing.
    store->delete_key("a");
    store->set_float("a", 1.5f);
    store->set_int("d", 4);
    store->delete_key("d");
    store->save();
  }
  {
    auto store = open();
    EXPECT_EQ(store->get_float("a"), 1.5f);
    EXPECT_FALSE(store->has_key("d"));
    store->clear();
    EXPECT_TRUE(store->list().empty());
    EXPECT_TRUE(store->has_pending());
    store->set_int("after", 7);  // written after the clear: kept
    store->save();
  }
  auto store = open();
  const auto listed = store->list();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], (PrefsStore::Entry{"after", std::int32_t{7}}));
}

TEST_F(PrefsStoreTest, WritesStayOutOfTheFileUntilSaved) {
  auto store = open();
  store->set_int("once", 1);
  EXPECT_EQ(store->get_int("once"), 1) << "visible at once";
  EXPECT_FALSE(open()->has_key("once"));
  store->save();
  EXPECT_TRUE(open()->has_key("once"));
  // Last write wins.
  store->set_int("once", 2);
  store->set_int("once", 3);
  store->save();
  EXPECT_EQ(open()->get_int("once"), 3);
}

TEST_F(PrefsStoreTest, SavingWithNothingPendingWritesNothing) {
  auto store = open();
  const auto wal = std::filesystem::path(file.string() + "-wal");
  EXPECT_TRUE(store->save());
  store->set_string("PlayerName", "Ann");
  store->save();
  const auto size = std::filesystem::file_size(wal);
  EXPECT_GT(size, 0u);
  EXPECT_TRUE(store->save());
  EXPECT_EQ(std::filesystem::file_size(wal), size);
  // Rewriting the stored value (the profile does so every frame) is not a change either.
  store->set_string("PlayerName", "Ann");
  EXPECT_FALSE(store->has_pending());
  store->save();
  EXPECT_EQ(std::filesystem::file_size(wal), size);
  store->set_string("PlayerName", "Anna");
  EXPECT_TRUE(store->has_pending());
}

TEST_F(PrefsStoreTest, TickCommitsOnceWritesWaitedASecond) {
  auto store = open();
  store->tick(10.0);
  store->set_float("Music", 0.5f);
  store->tick(10.5);
  store->tick(10.99);
  EXPECT_TRUE(store->has_pending());
  EXPECT_FALSE(open()->has_key("Music"));
  store->tick(11.0);  // a second after the last tick before the write
  EXPECT_FALSE(store->has_pending());
  EXPECT_EQ(open()->get_float("Music"), 0.5f);

  // Idle ticks do nothing; a write seen first by a tick that had no predecessor waits a second
  // from that tick.
  store->tick(20.0);
  auto fresh = open();
  fresh->set_int("Day", 3);
  fresh->tick(100.0);
  fresh->tick(100.9);
  EXPECT_TRUE(fresh->has_pending());
  fresh->tick(101.0);
  EXPECT_FALSE(fresh->has_pending());
  EXPECT_EQ(open()->get_int("Day"), 3);
}

TEST_F(PrefsStoreTest, ClosingCommitsWhatIsPending) {
  open()->set_int("Garage", 1);
  EXPECT_EQ(open()->get_int("Garage"), 1);
}

// Writes n rows "key<i>" of `value_size` bytes and closes the store, so the log is folded into the
// file.
void fill_store(const std::filesystem::path& f, int n, std::size_t value_size) {
  {
    auto store = PrefsStore::open(f);
    for (int i = 0; i < n; ++i) store->set_string("key" + std::to_string(i), std::string(value_size, 'a' + i % 26));
    store->save();
  }
  ASSERT_FALSE(std::filesystem::exists(f.string() + "-wal"));
}

// A damaged file is set aside whole, for a look later, and every row that still reads is carried
// into the fresh store, which is saved at once; the log says how many were kept and lost.
TEST_F(PrefsStoreTest, DamagedFilesAreSetAsideAndTheirReadableRowsSalvaged) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> damage;
    int rows_written;      // key<i> rows the file held
    std::size_t value_size;
    std::size_t min_kept;  // of them, at least this many come back
    const char* said;      // in the log line
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const auto& f) { prefs_test::write_file(f, std::string(5000, '\x5a') + "not a database"); }, 0, 0, 0, "5014 bytes"},
      {"a text file", [](const auto& f) { prefs_test::write_file(f, "Music=0.5\nControl=1\n"); }, 0, 0, 0, "kept 0 rows"},
      {"truncated to half",
       [](const auto& f) {
         fill_store(f, 2000, 100);
         const auto size = std::filesystem::file_size(f);
         ASSERT_GT(size, 8u * 4096);
         std::filesystem::resize_file(f, size / 2);
       },
       2000, 100, 800, "lost about"},
      {"a page in the middle overwritten",
       [](const auto& f) {
         fill_store(f, 2000, 100);
         std::string bytes = prefs_test::read_file(f);
         const std::size_t page = 4096, middle = bytes.size() / page / 2 * page;
         for (std::size_t i = middle; i < middle + page; ++i) bytes[i] = '\xee';
         prefs_test::write_file(f, bytes);
       },
       2000, 100, 1900, "kept"},
      {"values longer than a page, truncated",
       [](const auto& f) {
         fill_store(f, 40, 20000);
         std::filesystem::resize_file(f, std::filesystem::file_size(f) * 3 / 4);
       },
       40, 20000, 20, "kept"},
      {"a header with its middle overwritten",
       [](const auto& f) {
         fill_store(f, 300, 30);
         std::string bytes = prefs_test::read_file(f);
         for (std::size_t i = 16; i < 100; ++i) bytes[i] = '\xee';
         prefs_test::write_file(f, bytes);
       },
       300, 30, 300, "kept 300 rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const auto f = here / "prefs.sqlite";
    c.damage(f);
    const std::string damaged_bytes = prefs_test::read_file(f);
    engine::log::clear_capture();

    auto store = PrefsStore::open(f);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->persistent()) << "a fresh file, not the in-memory fallback";
    const auto kept = store->list();
    EXPECT_GE(kept.size(), c.min_kept);
    EXPECT_LE(kept.size(), static_cast<std::size_t>(c.rows_written));
    for (const auto& e : kept) {
      ASSERT_TRUE(e.key.starts_with("key")) << e.key;
      const int i = std::stoi(e.key.substr(3));
      EXPECT_EQ(e.value, PrefsStore::Value(std::string(c.value_size, 'a' + i % 26))) << e.key << " comes back intact";
    }

    std::vector<std::filesystem::path> moved;
    for (const auto& e : std::filesystem::directory_iterator(here.path()))
      if (e.path().filename().string().starts_with("prefs.sqlite.damaged-") &&
          !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
        moved.push_back(e.path());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(prefs_test::read_file(moved[0]) == damaged_bytes) << "moved intact, for a look later";
    const std::string line = prefs_test::log_line("is damaged");
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << "names where it went: " << line;
    EXPECT_NE(line.find("kept " + std::to_string(kept.size()) + " rows"), std::string::npos) << line;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    if (const auto at = line.find("lost about "); at != std::string::npos && c.rows_written > 0) {
      // The estimate of what is gone is near the truth.
      const int lost = std::stoi(line.substr(at + 11));
      EXPECT_NEAR(static_cast<int>(kept.size()) + lost, c.rows_written, c.rows_written / 5) << line;
    }

    store->set_int("once", 1);
    EXPECT_TRUE(store->save());
    store.reset();
    auto reopened = PrefsStore::open(f);
    EXPECT_EQ(reopened->get_int("once"), 1);
    EXPECT_EQ(reopened->list().size(), kept.size() + 1) << "the salvaged rows were saved in the fresh file";
  }
}

// SQLite opens a file of 0 or 1 byte as a new store; the log still says that what it held is gone.
TEST_F(PrefsStoreTest, AStoreCutToNothingIsSaid) {
  for (const std::uintmax_t size : {0, 1}) {
    SCOPED_TRACE(size);
    TempDir here;
    const auto f = here / "prefs.sqlite";
    fill_store(f, 10, 10);
    std::filesystem::resize_file(f, size);
    engine::log::clear_capture();
    auto store = PrefsStore::open(f);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(logged(size == 0 ? "is cut to 0 bytes" : "is cut to 1 byte:"));
    store.reset();
    engine::log::clear_capture();
    PrefsStore::open(f);
    EXPECT_FALSE(logged("cut to")) << "a store of our own making is not reported";
  }
}

// Rows a hand edit may leave behind: the sound ones load, the rest are skipped with a warning
// rather than the whole file being given up.
TEST_F(PrefsStoreTest, RowsOfUnknownShapeAreSkipped) {
  open()->set_int("Control", 1);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "INSERT INTO prefs VALUES('typed by hand', 3, 'text key and value');"
        "INSERT INTO prefs VALUES(x'6b696e6439', 9, 1);"
        "INSERT INTO prefs VALUES(x'626967', 1, 1099511627776);"
        "INSERT INTO prefs VALUES(x'696e742074657874', 1, 'seven');"
        "INSERT INTO prefs VALUES(x'666c6f6174', 2, 3);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  auto store = open();
  EXPECT_EQ(store->get_int("Control"), 1);
  EXPECT_EQ(store->get_string("typed by hand"), "text key and value");
  EXPECT_EQ(store->entry("float"), (PrefsStore::Entry{"float", 3.0f}));
  EXPECT_FALSE(store->has_key("kind9"));
  EXPECT_FALSE(store->has_key("big")) << "beyond int32";
  EXPECT_FALSE(store->has_key("int text"));
  EXPECT_TRUE(logged("skipped 3 rows"));
  EXPECT_FALSE(logged("damaged"));
  EXPECT_TRUE(store->persistent());
}

TEST_F(PrefsStoreTest, TheFolderIsMadeWhenMissing) {
  const auto nested = dir / "a" / "b" / "prefs.sqlite";
  PrefsStore::open(nested)->set_int("once", 1);
  EXPECT_TRUE(std::filesystem::exists(nested));
  EXPECT_EQ(PrefsStore::open(nested)->get_int("once"), 1);
}

TEST_F(PrefsStoreTest, ASecondDamagedFileGetsItsOwnName) {
  prefs_test::write_file(file, "first");
  open();
  prefs_test::write_file(file, "second");
  open();
  std::vector<std::string> contents;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with("prefs.sqlite.damaged-"))
      contents.push_back(prefs_test::read_file(e.path()));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PrefsStoreTest, OnlyTheNewestSetAsideCopiesAreKept) {
  // An old copy with its log, as a game killed while damaged would leave it.
  prefs_test::write_file(dir / "prefs.sqlite.damaged-20200101-000000", "oldest");
  prefs_test::write_file(dir / "prefs.sqlite.damaged-20200101-000000-wal", "its log");
  prefs_test::write_file(dir / "prefs.sqlite.damaged-20200101-000000-9", "older");
  prefs_test::write_file(dir / "prefs.sqlite.damaged-20200101-000000-10", "newer than -9");
  prefs_test::write_file(dir / "notes.txt", "not a copy");
  for (const char* bytes : {"fourth", "fifth"}) {
    prefs_test::write_file(file, bytes);
    open();
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(prefs_test::read_file(e.path()));
  std::sort(left.begin(), left.end());
  // The store itself is a fresh database; the three newest copies and the unrelated file stay.
  left.erase(std::remove_if(left.begin(), left.end(), [](const std::string& b) { return b.starts_with("SQLite"); }),
             left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"fifth", "fourth", "newer than -9", "not a copy"}));
}

TEST_F(PrefsStoreTest, AnUnreachablePlaceKeepsTheRunAndTriesAgain) {
  // A regular file where the folder should be: no folder and no database can be made there.
  prefs_test::write_file(dir / "not-a-dir", "x");
  auto store = PrefsStore::open(dir / "not-a-dir" / "prefs.sqlite");
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->persistent());
  EXPECT_TRUE(logged("in memory"));
  store->set_int("once", 1);
  EXPECT_FALSE(store->save()) << "nothing reached a file";
  EXPECT_TRUE(store->has_pending());
  EXPECT_EQ(store->get_int("once"), 1);
  store->tick(0.0);
  store->tick(2.0);
  EXPECT_EQ(prefs_test::read_file(dir / "not-a-dir"), "x") << "left alone, not moved aside";

  // Once the place can be used, the next save writes everything of the run.
  std::filesystem::remove(dir / "not-a-dir");
  std::filesystem::create_directory(dir / "not-a-dir");
  store->tick(4.0);
  EXPECT_FALSE(store->has_pending());
  EXPECT_TRUE(store->persistent());
  store.reset();
  EXPECT_EQ(PrefsStore::open(dir / "not-a-dir" / "prefs.sqlite")->get_int("once"), 1);
}

TEST_F(PrefsStoreTest, AWriteProtectedFileIsReadButNotWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  open()->set_int("Control", 2);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  auto store = open();
  EXPECT_EQ(store->get_int("Control"), 2);
  EXPECT_FALSE(store->persistent());
  EXPECT_TRUE(logged("read-only"));
  store->set_int("Control", 1);
  EXPECT_EQ(store->get_int("Control"), 1);
}

// Damage that appears while the game runs: the next save moves the file aside and writes every
// preference into a fresh one, as the map in memory holds them all.
TEST_F(PrefsStoreTest, DamageFoundWhileSavingStartsAFreshStoreWithEverything) {
  auto store = open();
  store->set_int("TotalScore", 300);
  store->set_string("PlayerName", "Ann");
  store->save();
  {
    // Point the table at a page that does not exist, as a bad disk might.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    const std::string sql = "PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage=9999 WHERE name='prefs'; "
                            "PRAGMA schema_version=" + std::to_string(version + 1) + ";";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  engine::log::clear_capture();
  store->set_int("Day", 2);
  EXPECT_TRUE(store->save());
  EXPECT_TRUE(logged("became damaged"));
  EXPECT_TRUE(store->persistent());
  store.reset();
  auto reopened = open();
  EXPECT_FALSE(logged("is damaged")) << "the fresh file is sound";
  EXPECT_EQ(reopened->get_int("TotalScore"), 300);
  EXPECT_EQ(reopened->get_string("PlayerName"), "Ann");
  EXPECT_EQ(reopened->get_int("Day"), 2);
}

}  // namespace
