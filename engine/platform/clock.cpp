/*
 * Turns UTC instants and calendar dates into 100 ns ticks counted from year 1; the date path and
 * the system clock path both end in local_ticks, which adds the offset and the epoch shift and
 * clamps at 0.
 */
#include "engine/platform/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

std::uint64_t local_ticks(std::int64_t unix_100ns, std::int64_t utc_offset_seconds) {
  // Both inputs fit comfortably: 64-bit ticks last until year 29000.
  const std::int64_t offset_100ns = utc_offset_seconds * static_cast<std::int64_t>(ticks_per_second);
  const std::int64_t shifted = unix_100ns + offset_100ns;
  const auto before_epoch = static_cast<std::int64_t>(unix_epoch_ticks);
  // Compared while still signed, since a negative sum cast to unsigned would become a huge tick
  // count.
  if (shifted < -before_epoch) return 0;
  return static_cast<std::uint64_t>(shifted + before_epoch);
}

std::uint64_t ticks_from_date(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                              unsigned second) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok()) return 0;
  const std::int64_t days = sys_days{date}.time_since_epoch().count();
  const std::int64_t seconds = (days * 24 + hour) * 3600 + minute * 60 + second;
  return local_ticks(seconds * static_cast<std::int64_t>(ticks_per_second), 0);
}

std::uint64_t local_ticks_now() {
  using namespace std::chrono;
  using ticks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is the offset in force at this same instant, daylight saving included, so one clock
  // reading serves both arguments.
  return local_ticks(duration_cast<ticks>(now.time_since_epoch()).count(), local.tm_gmtoff);
}

}  // namespace engine
