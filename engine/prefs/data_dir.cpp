/*
 * Works out the per-user data and config folders from environment values. The lookups taking those
 * values as arguments share xdg_dir and change nothing on disk; default_data_dir feeds them the
 * real environment, then creates the folder and tightens its mode.
 */
#include "engine/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/base/log.h"

namespace engine {

namespace {

std::filesystem::path home_from_passwd() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null found when the user has no entry, so both are tested. pw_dir
  // points into buf; the returned path copies it before buf goes.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// $XDG_..._HOME/citydrive when that is absolute, else HOME/fallback/citydrive.
std::filesystem::path xdg_dir(const char* xdg_home, const char* home, const std::filesystem::path& fallback) {
  if (xdg_home && xdg_home[0] == '/') return std::filesystem::path(xdg_home) / "citydrive";
  std::filesystem::path base = home && home[0] != '\0' ? std::filesystem::path(home) : home_from_passwd();
  if (base.empty()) base = ".";
  return base / fallback / "citydrive";
}

}  // namespace

std::filesystem::path data_dir_for(const char* xdg_data_home, const char* home) {
  return xdg_dir(xdg_data_home, home, std::filesystem::path(".local") / "share");
}

std::filesystem::path config_dir_for(const char* xdg_config_home, const char* home) {
  return xdg_dir(xdg_config_home, home, ".config");
}

std::filesystem::path default_config_dir() {
  return config_dir_for(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool create_private_dirs(const std::filesystem::path& dir, std::error_code& ec) {
  namespace fs = std::filesystem;
  ec.clear();
  std::vector<fs::path> missing;
  // Missing folders are noted before creation, since afterwards new and old look alike. With only
  // /home/a present, /home/a/.local/share/citydrive notes citydrive, share and .local. A relative
  // path ends at an empty parent.
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    // The root is its own parent, so without this a missing root would loop forever.
    if (p == p.parent_path()) break;
  }
  fs::create_directories(dir, ec);
  if (ec) return false;
  for (const fs::path& made : missing) fs::permissions(made, fs::perms::owner_all, ec);
  return !ec;
}

std::filesystem::path default_data_dir() {
  std::filesystem::path dir = data_dir_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  std::error_code ec;
  if (create_private_dirs(dir, ec)) {
    // The game's own folder: one an older version made 0755 is tightened too.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  }
  if (ec) log::warning("prefs: cannot create the data folder {} ({})", dir.string(), ec.message());
  return dir;
}

}  // namespace engine
