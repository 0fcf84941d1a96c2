/*
 * Creates the folder, locks it and checks its store, in that order, so the folder exists before it
 * is locked and the check runs with the lock held. A failed step prints one line and ends the
 * claim.
 */
#include "app/data_folder.h"

#include <string>
#include <system_error>

#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"

namespace app {

namespace {

// Long enough for any prefs tool run; a second game holds the lock for good.
constexpr double lock_wait_seconds = 3.0;

}  // namespace

std::optional<engine::DataDirLock> claim_data_folder(const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  if (!engine::create_private_dirs(dir, ec)) {
    err << "citydrive: cannot make the data folder " << dir.string() << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  std::string why;
  auto lock = engine::DataDirLock::acquire(dir, lock_wait_seconds, why);
  if (!lock) {
    err << "citydrive: " << why << "\n";
    return std::nullopt;
  }
  const std::string refusal = engine::PrefsStore::check(dir / engine::prefs_file_name);
  if (!refusal.empty()) {
    err << "citydrive: " << refusal << "; move it away to start with a fresh store\n";
    return std::nullopt;
  }
  // The caller must keep this object for as long as it uses the folder.
  return lock;
}

}  // namespace app
