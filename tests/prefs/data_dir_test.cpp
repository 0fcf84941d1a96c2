#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/prefs_store.h"

#include "tests/prefs/temp_dir.h"

namespace {

using engine::data_dir_for;

TEST(DataDir, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* dir;
  };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/citydrive"},
      {nullptr, "/home/ann", "/home/ann/.local/share/citydrive"},
      {"", "/home/ann", "/home/ann/.local/share/citydrive"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/citydrive"},  // XDG paths must be absolute
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data_dir_for(c.xdg, c.home), std::filesystem::path(c.dir)) << (c.xdg ? c.xdg : "(unset)");
  }
  // Without HOME the account's home directory stands in.
  const auto fallback = data_dir_for(nullptr, nullptr);
  EXPECT_EQ(fallback.filename(), "citydrive");
  EXPECT_EQ(fallback.parent_path().filename(), "share");
}

TEST(ConfigDir, FollowsTheXdgRulesApartFromTheData) {
  EXPECT_EQ(engine::config_dir_for("/conf", "/home/ann"), std::filesystem::path("/conf/citydrive"));
  EXPECT_EQ(engine::config_dir_for(nullptr, "/home/ann"), std::filesystem::path("/home/ann/.config/citydrive"));
  EXPECT_EQ(engine::config_dir_for("", "/home/ann"), std::filesystem::path("/home/ann/.config/citydrive"));
  EXPECT_EQ(engine::config_dir_for("rel", "/home/ann"), std::filesystem::path("/home/ann/.config/citydrive"));
  EXPECT_NE(engine::config_dir_for(nullptr, "/home/ann"), data_dir_for(nullptr, "/home/ann"));
}

// Restores an environment variable on leaving.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::filesystem::perms mode_of(const std::filesystem::path& p) {
  return std::filesystem::status(p).permissions() & std::filesystem::perms::mask;
}

constexpr auto private_dir = std::filesystem::perms::owner_all;
constexpr auto private_file = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

TEST(DataDir, TheDefaultFolderIsCreatedPrivate) {
  prefs_test::TempDir dir;
  const ScopedEnv xdg("XDG_DATA_HOME", (dir / "nested" / "data").string());
  const auto found = engine::default_data_dir();
  EXPECT_EQ(found, dir / "nested" / "data" / "citydrive");
  EXPECT_TRUE(std::filesystem::is_directory(found));
  EXPECT_STREQ(engine::prefs_file_name, "prefs.sqlite");
  EXPECT_EQ(mode_of(found), private_dir);
  EXPECT_EQ(mode_of(dir / "nested"), private_dir) << "the parents it made too";
  // One an older version left readable by everyone is tightened.
  std::filesystem::permissions(found, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
  engine::default_data_dir();
  EXPECT_EQ(mode_of(found), private_dir);
}

// The store holds the player's name and age: no other local user may read it or its log.
TEST(DataDir, TheStoreIsPrivateToTheUser) {
  prefs_test::TempDir dir;
  const auto file = dir / "made" / "prefs.sqlite";
  {
    auto store = engine::PrefsStore::open(file);
    store->set_string("PlayerName", "Ann");
    store->set_int("PlayerAge", 12);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(mode_of(dir / "made"), private_dir);
    EXPECT_EQ(mode_of(file), private_file);
    EXPECT_EQ(mode_of(file.string() + "-wal"), private_file);
    EXPECT_EQ(mode_of(file.string() + "-shm"), private_file);
  }
  EXPECT_NE(mode_of(dir.path()), private_dir) << "a folder that was there keeps its mode";
  // A store an older version made readable by everyone is tightened when opened.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  auto store = engine::PrefsStore::open(file);
  EXPECT_EQ(mode_of(file), private_file);
  EXPECT_EQ(mode_of(file.string() + "-wal"), private_file);
  EXPECT_EQ(store->get_string("PlayerName"), "Ann");
}

TEST(DataDirLock, OneHolderAtATime) {
  prefs_test::TempDir dir;
  std::string why;
  auto first = engine::DataDirLock::acquire(dir.path(), 0.0, why);
  ASSERT_TRUE(first) << why;
  EXPECT_EQ(mode_of(dir / engine::data_dir_lock_name), private_file);

  EXPECT_FALSE(engine::DataDirLock::acquire(dir.path(), 0.2, why));
  EXPECT_NE(why.find("process " + std::to_string(getpid())), std::string::npos) << why;
  EXPECT_NE(why.find(dir.path().string()), std::string::npos) << why;

  // A holder that lets go within the wait (the prefs tool) is waited for.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.reset();
  });
  auto second = engine::DataDirLock::acquire(dir.path(), 5.0, why);
  releaser.join();
  EXPECT_TRUE(second) << why;
}

}  // namespace
