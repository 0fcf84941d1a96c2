/*
 * Moves a damaged store out of the way under a time-stamped name, thins out older copies and
 * narrows file permissions. The main file and its companions are handled as one unit, so a copy
 * keeps its log beside it. The name set_aside builds is the one copy_order takes apart for
 * prune_set_aside, so both must agree on its form.
 */
#include "engine/prefs/prefs_set_aside.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view marker = ".damaged-";
constexpr const char* companions[] = {"-wal", "-shm"};

// The fields have fixed widths and run from year down to second, so comparing two stamps as text
// compares their times.
std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// "STAMP" or "STAMP-N" after the marker, as (stamp, N) so that -10 sorts after -9.
std::optional<std::pair<std::string, int>> copy_order(std::string_view rest) {
  constexpr std::size_t stamp_size = 15;  // YYYYmmdd-HHMMSS
  if (rest.size() < stamp_size) return std::nullopt;
  const std::string stamp(rest.substr(0, stamp_size));
  rest.remove_prefix(stamp_size);
  // The first copy made in a second carries no number and the next one is -2, so a bare stamp
  // counts as 1.
  if (rest.empty()) return std::pair{stamp, 1};
  // This also turns away a copy's own -wal and -shm files, which would otherwise be counted as
  // copies.
  if (rest.front() != '-' || rest.size() < 2 || rest.find_first_not_of("0123456789", 1) != std::string_view::npos)
    return std::nullopt;
  return std::pair{stamp, std::stoi(std::string(rest.substr(1)))};
}

}  // namespace

std::optional<fs::path> set_aside(const fs::path& file, std::string& err) {
  const std::string base = std::string(marker) + utc_stamp();
  fs::path target;
  std::error_code ec;
  for (int n = 1;; ++n) {
    target = with_suffix(file, n == 1 ? base : base + "-" + std::to_string(n));
    // The -wal name is tested too, since a move without a main file can leave only companions
    // under a name.
    if (!fs::exists(target, ec) && !fs::exists(with_suffix(target, "-wal"), ec)) break;
    if (n > 1000) {
      err = "no free name to move it to";
      return std::nullopt;
    }
  }
  if (fs::exists(file, ec)) {
    // The main file goes first: if it cannot move, the companions are still untouched and it keeps
    // its log.
    fs::rename(file, target, ec);
    if (ec) {
      err = ec.message();
      return std::nullopt;
    }
  }
  // The companions only make sense with the file they belong to; a failure to move them would
  // let the fresh store pick up a stale log, so remove them as a last resort.
  for (const char* companion : companions) {
    const fs::path from = with_suffix(file, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, with_suffix(target, companion), ec);
    if (ec) fs::remove(from, ec);
  }
  make_private(target);
  return target;
}

void prune_set_aside(const fs::path& file) {
  const std::string prefix = file.filename().string() + std::string(marker);
  std::vector<std::pair<std::pair<std::string, int>, fs::path>> copies;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    if (const auto order = copy_order(std::string_view(name).substr(prefix.size()))) copies.push_back({*order, it->path()});
  }
  if (copies.size() <= static_cast<std::size_t>(set_aside_copies_kept)) return;
  std::sort(copies.begin(), copies.end());
  // The oldest come first, so with 5 copies and 3 kept, copies 0 and 1 are removed.
  for (std::size_t i = 0; i + set_aside_copies_kept < copies.size(); ++i) {
    fs::remove(copies[i].second, ec);
    for (const char* companion : companions) fs::remove(with_suffix(copies[i].second, companion), ec);
  }
}

void make_private(const fs::path& file) {
  std::error_code ec;
  for (const std::string_view suffix : {std::string_view(), std::string_view("-wal"), std::string_view("-shm")}) {
    const fs::path p = with_suffix(file, suffix);
    // Looks at a symlink itself rather than its target, so a link is not a regular file and is
    // passed over.
    const auto status = fs::symlink_status(p, ec);
    if (ec || !fs::is_regular_file(status)) continue;
    if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, ec);
  }
}

}  // namespace engine
