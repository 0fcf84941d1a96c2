#pragma once
// Where the game keeps what it remembers between runs.
#include <filesystem>

namespace engine {

inline constexpr const char* prefs_file_name = "prefs.sqlite";

// $XDG_DATA_HOME/citydrive, or ~/.local/share/citydrive when XDG_DATA_HOME is unset, empty or
// relative (as the XDG rules say). Created when missing; a failure to create it is logged and the
// path returned anyway, and the preferences store then falls back to memory.
std::filesystem::path default_data_dir();

// The choice above from given environment values (null when unset), without touching the disk.
// With neither variable usable the home directory comes from the password database; failing that,
// the current directory.
std::filesystem::path data_dir_for(const char* xdg_data_home, const char* home);

}  // namespace engine
