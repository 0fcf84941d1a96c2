#pragma once
// The game's log: every line goes to standard error and to an in-memory capture that the console
// (`log`, `log.last`) and the tests read.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { info, warning, error };

void write(Level level, std::string_view line);
const std::vector<std::string>& captured();
void clear_capture();
// Headless tests silence the standard-error echo; the capture always records.
void set_echo(bool on);

template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warning(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace engine::log
