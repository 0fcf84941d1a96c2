// Files the store must not use: another program's database, and a store another program holds
// locked.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/prefs/log_test.h"
#include "tests/prefs/temp_dir.h"

namespace {

using engine::PrefsStore;
using prefs_test::logged;
using prefs_test::TempDir;

void run_sql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

int count_rows(const std::filesystem::path& file, const char* table) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + std::string(table)).c_str(), -1, &stmt, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

class PrefsRefusalTest : public prefs_test::QuietLogTest {
 protected:

  TempDir dir;
  std::filesystem::path file = dir / "prefs.sqlite";
};

// A database of another layout is refused before anything in it changes, and nothing it holds
// runs: a trigger in one wiped every key on the next write.
TEST_F(PrefsRefusalTest, AFileOfAnotherLayoutIsRefusedUntouched) {
  const std::string our_table = "CREATE TABLE prefs(key BLOB PRIMARY KEY, kind INTEGER, value) WITHOUT ROWID;";
  std::string three_thousand_keys = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                    "INSERT INTO prefs SELECT CAST('key' || i AS BLOB), 1, i FROM n;";
  struct Case {
    const char* what;
    std::string sql;
  };
  const Case cases[] = {
      {"a prefs table of other columns", "CREATE TABLE prefs(name TEXT, data TEXT); INSERT INTO prefs VALUES('a', 'b');"},
      {"another program's tables", "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts VALUES('a', '1');"},
      {"our table with a trigger that wipes it",
       our_table + three_thousand_keys + "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"},
      {"our table with a view", our_table + three_thousand_keys + "CREATE VIEW everything AS SELECT * FROM prefs;"},
      {"our table beside another", our_table + "CREATE TABLE extra(x);"},
      {"our table in a write-ahead log",
       "PRAGMA journal_mode=WAL; " + our_table + three_thousand_keys + "CREATE TABLE extra(x);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const auto f = here / "prefs.sqlite";
    run_sql(f, c.sql);
    const std::string bytes = prefs_test::read_file(f);
    engine::log::clear_capture();

    EXPECT_NE(PrefsStore::check(f).find("not a preferences store"), std::string::npos) << PrefsStore::check(f);
    auto store = PrefsStore::open(f);
    EXPECT_FALSE(store->persistent());
    EXPECT_NE(store->refusal().find("not a preferences store"), std::string::npos) << store->refusal();
    EXPECT_TRUE(logged("left untouched"));
    EXPECT_TRUE(store->list().empty());
    store->set_int("TotalScore", 5);
    store->save();
    store.reset();

    EXPECT_TRUE(prefs_test::read_file(f) == bytes) << "the file is byte for byte what it was";
    EXPECT_FALSE(std::filesystem::exists(f.string() + "-wal"));
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(here.path())) ++files;
    EXPECT_EQ(files, 1) << "nothing set aside, nothing made beside it";
    if (c.sql.find("3000") != std::string::npos) {
      EXPECT_EQ(count_rows(f, "prefs"), 3000);
    }
  }
}

TEST_F(PrefsRefusalTest, OurOwnFileIsNotRefused) {
  PrefsStore::open(file)->set_int("Control", 1);
  EXPECT_EQ(PrefsStore::check(file), "");
  EXPECT_EQ(PrefsStore::check(dir / "missing.sqlite"), "") << "a store yet to be made";
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->refusal(), "");
  EXPECT_EQ(store->get_int("Control"), 1);
}

// Another program holding the file locked so that it cannot even be read.
class ForeignLock {
 public:
  explicit ForeignLock(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // Exclusive locking in WAL mode keeps every other connection out, readers too.
    EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  ~ForeignLock() { release(); }
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(PrefsRefusalTest, AStoreLockedForAMomentIsWaitedFor) {
  {
    auto store = PrefsStore::open(file);
    store->set_int("TotalScore", 500);
    store->set_int("Vehicle2", 1);
  }
  ForeignLock lock(file);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    lock.release();
  });
  auto store = PrefsStore::open(file);
  releaser.join();
  EXPECT_TRUE(store->persistent());
  EXPECT_EQ(store->refusal(), "");
  EXPECT_EQ(store->get_int("TotalScore"), 500) << "the player's coins, not an empty store";
  EXPECT_EQ(store->get_int("Vehicle2"), 1);
}

TEST_F(PrefsRefusalTest, AStoreThatStaysLockedIsRefusedWithoutBeingTouched) {
  PrefsStore::open(file)->set_int("TotalScore", 500);
  ForeignLock lock(file);
  EXPECT_NE(PrefsStore::check(file).find("locked by another program"), std::string::npos) << PrefsStore::check(file);
  auto store = PrefsStore::open(file);
  EXPECT_FALSE(store->persistent());
  EXPECT_FALSE(store->refusal().empty());
  store.reset();
  lock.release();
  EXPECT_EQ(PrefsStore::open(file)->get_int("TotalScore"), 500) << "nothing was lost or set aside";
}

}  // namespace
