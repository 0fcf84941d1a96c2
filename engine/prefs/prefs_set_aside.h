#pragma once
// Damaged store files are renamed beside the store (`prefs.sqlite.damaged-STAMP[-N]`, with their
// -wal/-shm), for a look later; only the newest few are kept.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

inline constexpr int set_aside_copies_kept = 3;

// Renames the file and its companions to a name no earlier move used. Returns the new name of the
// main file, or nothing (with err set) when it could not move.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file, std::string& err);

// Removes all but the newest `set_aside_copies_kept` set-aside copies of `file`.
void prune_set_aside(const std::filesystem::path& file);

// Makes the file and its -wal/-shm readable by their owner only (they hold the player's name and
// age); a file that is missing or cannot be changed (a read-only disk) is left as it is.
void make_private(const std::filesystem::path& file);

}  // namespace engine
