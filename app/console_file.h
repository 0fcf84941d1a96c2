#pragma once
// Reading console scripts from disk: `--script FILE` and `include FILE` take regular files of a
// bounded size only, so a device, a pipe or a folder is refused by name instead of being read
// without end, waited on or run as nothing.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace app::console {

// The largest script file, and the longest line any input (standard input too) may hold.
inline constexpr std::size_t max_script_bytes = std::size_t{1} << 20;

// The whole text of a script file, or nothing with `why` saying what is wrong with the file
// (never what is in it).
std::optional<std::string> read_script_file(const std::filesystem::path& file, std::string& why);

}  // namespace app::console
