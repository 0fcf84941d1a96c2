#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

TEST(DataDir, TheDefaultFolderIsCreated) {
  prefs_test::TempDir dir;
  const ScopedEnv xdg("XDG_DATA_HOME", (dir / "nested" / "data").string());
  const auto found = engine::default_data_dir();
  EXPECT_EQ(found, dir / "nested" / "data" / "citydrive");
  EXPECT_TRUE(std::filesystem::is_directory(found));
  EXPECT_STREQ(engine::prefs_file_name, "prefs.sqlite");
}

}  // namespace
