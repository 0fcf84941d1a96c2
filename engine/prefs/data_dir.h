#pragma once
// Where the game keeps what it remembers between runs. Player data (the preferences store: progress,
// rewards, everything a player earned or chose in the game) lives in the XDG data folder; settings
// of the installed program itself belong in the XDG config folder, so that either can be reset or
// backed up without the other.
#include <filesystem>
#include <system_error>

namespace engine {

inline constexpr const char* prefs_file_name = "prefs.sqlite";

// $XDG_DATA_HOME/citydrive, or ~/.local/share/citydrive when XDG_DATA_HOME is unset, empty or
// relative (as the XDG rules say). Created when missing and made private to the user (0700: the
// store holds the player's name and age); a failure to create it is logged and the path returned
// anyway, and the preferences store then falls back to memory.
std::filesystem::path default_data_dir();

// The choice above from given environment values (null when unset), without touching the disk.
// With neither variable usable the home directory comes from the password database; failing that,
// the current directory.
std::filesystem::path data_dir_for(const char* xdg_data_home, const char* home);

// $XDG_CONFIG_HOME/citydrive, or ~/.config/citydrive, by the same rules; not created here (the
// code that first writes a setting creates it).
std::filesystem::path default_config_dir();
std::filesystem::path config_dir_for(const char* xdg_config_home, const char* home);

// Makes the folder and any missing parents; the ones it makes are 0700. Folders that were there
// already keep their mode.
bool create_private_dirs(const std::filesystem::path& dir, std::error_code& ec);

}  // namespace engine
