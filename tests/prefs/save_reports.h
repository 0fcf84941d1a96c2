#pragma once
// A writer child reports the number of each save it made, one 4-byte write a report, so the
// parent knows what it must find in the store after killing it.
#include <poll.h>
#include <unistd.h>

#include <cstdint>

namespace prefs_test {

// Reads the reports waiting on `fd`, waiting up to `timeout_ms` for the first; `last` becomes
// the newest. Returns whether any came.
inline bool read_save_reports(int fd, int timeout_ms, std::int32_t& last) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  std::int32_t buf[256];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  // Each report is one write of 4 bytes, so reads never split one.
  last = buf[n / static_cast<ssize_t>(sizeof(std::int32_t)) - 1];
  return true;
}

}  // namespace prefs_test
