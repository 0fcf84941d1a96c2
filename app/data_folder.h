#pragma once
// Taking the data folder for this run, before anything opens the store in it.
#include <filesystem>
#include <optional>
#include <ostream>

#include "engine/prefs/data_dir_lock.h"

namespace app {

// Makes the folder when missing (private to the user), takes its lock so that one game or prefs
// tool runs on it at a time (waiting a few seconds for a prefs tool to finish), and checks that
// its store may be used: a file of another layout, or one another program keeps locked, stops
// the run. Returns nothing, having printed why to `err`, when the run must not start.
std::optional<engine::DataDirLock> claim_data_folder(const std::filesystem::path& dir, std::ostream& err);

}  // namespace app
