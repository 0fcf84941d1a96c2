#include "engine/prefs/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace engine {

namespace {

// The holder writes its process id into the file, so the refusal can name it.
std::string holder_of(int fd) {
  char buf[32] = {};
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  std::string pid(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

}  // namespace

std::optional<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir, double wait_seconds,
                                                std::string& why) {
  const std::filesystem::path file = dir / data_dir_lock_name;
  // Close-on-exec: a browser started for a link must not keep the folder locked after we exit.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    why = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait_seconds));
  auto pause = std::chrono::milliseconds(5);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      why = "cannot lock " + file.string() + ": " + std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    if (clock::now() >= deadline) {
      const std::string pid = holder_of(fd);
      why = "another citydrive (process " + (pid.empty() ? std::string("unknown") : pid) + ") is using the data folder " +
            dir.string() + "; only one may run on it at a time";
      close(fd);
      return std::nullopt;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Only the refusal message of another process reads it.
  }
  return DataDirLock(fd);
}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace engine
