#pragma once
// One game (or prefs tool) per data folder: a lock on `prefs.sqlite.lock` in it, held for the
// life of the process. Two games on one store would each keep their own picture of it in memory
// and overwrite each other's progress; the prefs tool holds it for its few milliseconds so a game
// starting meanwhile waits for it.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class DataDirLock {
 public:
  // Takes the lock, waiting with backoff for up to `wait_seconds` while another process holds it.
  // Returns nothing, with `why` set to a sentence naming the holder, when it stays taken or the
  // lock file cannot be made.
  static std::optional<DataDirLock> acquire(const std::filesystem::path& dir, double wait_seconds, std::string& why);

  DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

inline constexpr const char* data_dir_lock_name = "prefs.sqlite.lock";

}  // namespace engine
