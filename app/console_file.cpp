/*
 * Reads one script file into memory after checking what kind of file it is. The checks run on the
 * open descriptor, not on the path, so the file that was checked is the file that is read. Each
 * failure returns nothing and leaves its reason in `why`.
 */
#include "app/console_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace app::console {
namespace {

std::string not_regular(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  return "it is not a regular file";
}

// Closes the descriptor on every return path. A copy would close the same descriptor twice, so
// keep it as one local.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> read_script_file(const std::filesystem::path& file, std::string& why) {
  // Non-blocking, so that opening a pipe with no writer does not wait; checked before reading.
  Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = not_regular(st.st_mode);
    return std::nullopt;
  }
  const std::string too_large = fmt::format("it is larger than {} bytes, the most a script may be", max_script_bytes);
  // Refuses by the reported size before reading anything; a file of exactly 1048576 bytes still
  // passes.
  if (static_cast<std::uintmax_t>(st.st_size) > max_script_bytes) {
    why = too_large;
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  for (;;) {  // the file may grow while it is read: stop one past the limit
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each chunk, so the text overshoots the limit by at most one buffer.
    if (text.size() > max_script_bytes) {
      why = too_large;
      return std::nullopt;
    }
  }
  if (text.find('\0') != std::string::npos) {
    why = "it is not a text file";
    return std::nullopt;
  }
  return text;
}

}  // namespace app::console
