/*
 * Pins down the stored-key layer against real PrefsStore instances: key texts and value kinds,
 * defaults, where reads and writes go, numbered keys and the clamping of coin sums. The fixture
 * plugs an in-memory store into a World, and the `stored::` keys reach it without being handed
 * either one. Tests therefore check one side through the other: write through a key and look in
 * the store, or the reverse. The last test uses a file on disk instead, to show that values
 * survive a save and a reopen.
 */
#include "game/core/stored_keys.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/core/world.h"
#include "engine/prefs/prefs_store.h"
#include "game/core/coins.h"

namespace {

using engine::PrefsStore;

// GoogleTest builds a new fixture for each test, so every test starts with an empty store and no
// values carried over.
class StoredKeys : public ::testing::Test {
 protected:
  // The world gets a plain pointer and the fixture keeps ownership. Without this step writes would
  // be dropped and reads would give defaults.
  void SetUp() override { world.set_prefs(store.get()); }
  engine::World world;
  std::unique_ptr<PrefsStore> store = PrefsStore::open_in_memory();
};

// The texts are the interface to data already on players' phones: any change loses their progress.
TEST_F(StoredKeys, EveryKeyHasItsExactTextAndKind) {
  struct Row {
    std::string text;
    PrefsStore::Kind kind;
    // The write is kept as a function so that keys of different value types fit in one table and
    // each write runs only when its row's turn comes.
    std::function<void()> write;
  };
  // Spellings such as "Falg" are part of the expected text and must stay. Numbered keys are
  // sampled at several indexes, 12 among them for two digits. The LastRewarded sample is far
  // beyond the int32 range, which a string holds without loss.
  const std::vector<Row> rows = {
      {"once", PrefsStore::Kind::int32, [] { stored::once.set(1); }},
      {"Control", PrefsStore::Kind::int32, [] { stored::Control.set(2); }},
      {"PlayerName", PrefsStore::Kind::string, [] { stored::PlayerName.set("Ann"); }},
      {"Playerage", PrefsStore::Kind::string, [] { stored::Playerage.set("12"); }},
      {"Profile", PrefsStore::Kind::int32, [] { stored::Profile.set(3); }},
      {"Falg", PrefsStore::Kind::int32, [] { stored::Falg.set(4); }},
      {"Setit", PrefsStore::Kind::int32, [] { stored::Setit.set(1); }},
      {"Gan", PrefsStore::Kind::int32, [] { stored::Gan.set(1); }},
      {"TotalScore", PrefsStore::Kind::int32, [] { stored::TotalScore.set(-100); }},
      {"Vehicle0", PrefsStore::Kind::int32, [] { stored::Vehicle(0).set(1); }},
      {"Vehicle3", PrefsStore::Kind::int32, [] { stored::Vehicle(3).set(1); }},
      {"Vehicle12", PrefsStore::Kind::int32, [] { stored::Vehicle(12).set(1); }},
      {"Locked_Car", PrefsStore::Kind::int32, [] { stored::Locked_Car.set(4); }},
      {"Garage", PrefsStore::Kind::int32, [] { stored::Garage.set(1); }},
      {"Day", PrefsStore::Kind::int32, [] { stored::Day.set(6); }},
      {"ClaimDay0", PrefsStore::Kind::int32, [] { stored::ClaimDay(0).set(1); }},
      {"ClaimDay6", PrefsStore::Kind::int32, [] { stored::ClaimDay(6).set(1); }},
      {"LastRewarded", PrefsStore::Kind::string, [] { stored::LastRewarded.set("638000000000000000"); }},
      {"TotalCoins", PrefsStore::Kind::int32, [] { stored::TotalCoins.set(50); }},
      {"Music", PrefsStore::Kind::float32, [] { stored::Music.set(0.4f); }},
      {"Music00", PrefsStore::Kind::float32, [] { stored::Music00.set(1); }},
      {"Sound", PrefsStore::Kind::float32, [] { stored::Sound.set(0.7f); }},
      {"Sound00", PrefsStore::Kind::float32, [] { stored::Sound00.set(1); }},
      {"LastPositionX", PrefsStore::Kind::float32, [] { stored::LastPositionX.set(1); }},
      {"LastPositionY", PrefsStore::Kind::float32, [] { stored::LastPositionY.set(2); }},
      {"LastPositionZ", PrefsStore::Kind::float32, [] { stored::LastPositionZ.set(3); }},
      {"LastRotationX", PrefsStore::Kind::float32, [] { stored::LastRotationX.set(0); }},
      {"LastRotationY", PrefsStore::Kind::float32, [] { stored::LastRotationY.set(0); }},
      {"LastRotationZ", PrefsStore::Kind::float32, [] { stored::LastRotationZ.set(0); }},
      {"LastRotationW", PrefsStore::Kind::float32, [] { stored::LastRotationW.set(1); }},
  };
  for (const Row& row : rows) {
    // Clearing first means the list afterwards shows this row's write alone, so a key that also
    // wrote a second entry would fail the size check.
    store->clear();
    row.write();
    auto entries = store->list();
    // Must be an ASSERT: the lines below read entries[0], which does not exist if the write was
    // lost.
    ASSERT_EQ(entries.size(), 1u) << row.text;
    EXPECT_EQ(entries[0].key, row.text);
    EXPECT_EQ(entries[0].kind(), row.kind) << row.text;
  }
}

TEST_F(StoredKeys, NeverWrittenKeysReadAsTheirDefaults) {
  EXPECT_EQ(stored::once.get(), 0);
  EXPECT_EQ(stored::Control.get(), 0);
  EXPECT_EQ(stored::TotalScore.get(), 0);
  EXPECT_EQ(stored::Vehicle(0).get(), 0);
  EXPECT_EQ(stored::ClaimDay(5).get(), 0);
  EXPECT_EQ(stored::PlayerName.get(), "");
  EXPECT_EQ(stored::Playerage.get(), "");
  // Unlike the other two strings here, this key's default is "0" and not empty.
  EXPECT_EQ(stored::LastRewarded.get(), "0") << "the daily reward's reader passes \"0\"";
  EXPECT_FLOAT_EQ(stored::Music.get(), 0.0f);
  // A get() cannot tell a missing key from a stored zero; exists() can.
  EXPECT_FALSE(stored::LastPositionX.exists());
  // Has to come after the reads above, since it shows that none of them stored its default.
  EXPECT_TRUE(store->list().empty()) << "reading writes nothing";
}

TEST_F(StoredKeys, ReadsAndWritesGoToTheWorldsStoreAtTheMomentOfTheCall) {
  stored::TotalScore.set(300);
  // Each line reads back what the one before wrote: 300 - 200 = 100, then 100 - 200 = -100, with
  // no clamp at zero.
  stored::TotalScore.set(stored::TotalScore.get() - 200);
  stored::TotalScore.set(stored::TotalScore.get() - 200);
  EXPECT_EQ(store->get_int("TotalScore"), -100) << "a balance may go negative";
  // Another store plugged in: the keys follow it, nothing is cached.
  auto other = PrefsStore::open_in_memory();
  other->set_int("TotalScore", 7);
  world.set_prefs(other.get());
  EXPECT_EQ(stored::TotalScore.get(), 7);
  // With no store plugged in, reads fall back to each key's own default, so TotalScore gives 0 and
  // LastRewarded "0".
  world.set_prefs(nullptr);
  EXPECT_EQ(stored::TotalScore.get(), 0) << "without a store the default";
  EXPECT_EQ(stored::LastRewarded.get(), "0");
  stored::TotalScore.set(5);  // dropped, not a crash
  EXPECT_FALSE(stored::TotalScore.exists());
  // Saving without a store must also return quietly.
  stored::save();
  world.set_prefs(store.get());
  // Still -100: neither the 7 in the other store nor the dropped 5 reached this one.
  EXPECT_EQ(stored::TotalScore.get(), -100);
}

TEST_F(StoredKeys, NumberedKeysArePrefixAndDecimalIndex) {
  EXPECT_EQ(stored::Vehicle(3).text(), "Vehicle3");
  EXPECT_EQ(stored::ClaimDay(0).text(), "ClaimDay0");
  EXPECT_EQ(stored::numbered("ClaimDay", 10), "ClaimDay10");
  stored::Vehicle(4).set(1);
  EXPECT_EQ(store->get_int("Vehicle4"), 1);
  EXPECT_EQ(stored::Vehicle(4).get(), 1);
  // Shares the beginning "Vehicle4" with the key just written, yet is a separate entry and still
  // unset.
  EXPECT_EQ(stored::Vehicle(40).get(), 0);
  // The daily reward's coin counter is a scene setting: either key works.
  stored::Coins(stored::kDefaultCoinKey).set(25);
  // TotalScore is unwritten in this test, so the sum is 0 + 25. The same wrapper reaches either
  // counter by its text.
  stored::Coins("TotalScore").set(stored::Coins("TotalScore").get() + 25);
  EXPECT_EQ(store->get_int("TotalCoins"), 25);
  EXPECT_EQ(store->get_int("TotalScore"), 25);
}

TEST_F(StoredKeys, CoinsAddWithSaturationAtTheIntRange) {
  // The lowest int is written as a subtraction because the literal 2147483648 does not fit an int.
  constexpr int top = 2147483647, bottom = -2147483647 - 1;
  struct Case {
    int balance;
    // Wider than the balance, so a delta may lie far outside the int range.
    std::int64_t delta;
    int after;
  };
  // The sum must be formed in 64 bits and clamped afterwards. Clamping the delta first would turn
  // {top, INT64_MIN} into top + bottom = -1, where bottom is wanted. Sums that fit stay exact, as
  // in bottom + top = -1.
  const Case cases[] = {
      {300, -200, 100},           {100, -200, -100},      {top - 50, 100, top},
      {top, 1, top},              {bottom + 50, -200, bottom}, {bottom, -1, bottom},
      {top, -top, 0},             {bottom, top, -1},      {0, INT64_MAX, top},
      {0, INT64_MIN, bottom},     {top, INT64_MIN, bottom}, {bottom, INT64_MAX, top},
  };
  for (const Case& c : cases) {
    store->set_int("TotalScore", c.balance);
    // The returned value is the new balance after clamping, and the next line checks that the same
    // number was stored.
    EXPECT_EQ(stored::add_coins(c.delta), c.after) << c.balance << " + " << c.delta;
    EXPECT_EQ(store->get_int("TotalScore"), c.after);
  }
  stored::add_coins(stored::Coins(stored::kDefaultCoinKey), 25);
  EXPECT_EQ(store->get_int("TotalCoins"), 25) << "a scene-named counter saturates the same way";
}

TEST_F(StoredKeys, MusicReadAsAnIntegerIsTheTruncatedFloat) {
  stored::Music.set(0.4f);
  EXPECT_EQ(stored::Music.get_as_int(), 0);
  stored::Music.set(1.0f);
  EXPECT_EQ(stored::Music.get_as_int(), 1);
}

TEST(StoredKeysOnDisk, WrittenValuesSurviveAReopenAfterASave) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("stored_keys_" + std::to_string(::getpid()));
  // Clears what an aborted run with the same process id may have left, which could otherwise
  // satisfy the checks below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::World world;
    auto store = PrefsStore::open(dir / "prefs.db");
    world.set_prefs(store.get());
    // One value of each kind: integer, string and float.
    stored::once.set(1);
    stored::PlayerName.set("Rosa");
    stored::LastPositionX.set(12.5f);
    stored::save();
  }
  {
    engine::World world;
    // A second store on the same path, opened after the first block has ended, so the values can
    // only come from the file.
    auto store = PrefsStore::open(dir / "prefs.db");
    world.set_prefs(store.get());
    EXPECT_EQ(stored::once.get(), 1);
    EXPECT_EQ(stored::PlayerName.get(), "Rosa");
    EXPECT_TRUE(stored::LastPositionX.exists());
    EXPECT_FLOAT_EQ(stored::LastPositionX.get(), 12.5f);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
