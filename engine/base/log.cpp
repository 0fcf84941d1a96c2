/*
 * Keeps each logged line in one in-memory list and, while echo is on, also prints it to standard
 * error with its level in front.
 */
#include "engine/base/log.h"

#include <cstdio>

namespace engine::log {
namespace {
std::vector<std::string>& lines() {
  // Built on first use, so a line logged during static start-up finds a constructed vector.
  static std::vector<std::string> l;
  return l;
}
bool echo = true;
}  // namespace

void write(Level level, std::string_view line) {
  lines().emplace_back(line);
  if (echo) {
    const char* prefix = level == Level::error ? "error: " : level == Level::warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
}
const std::vector<std::string>& captured() { return lines(); }
void clear_capture() { lines().clear(); }
void set_echo(bool on) { echo = on; }

}  // namespace engine::log
