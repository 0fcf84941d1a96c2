#pragma once
// The local clock in the game's unit: ticks of 100 ns since 0001-01-01 00:00 local time, the
// number the daily reward stores as text.
#include <cstdint>

namespace engine {

inline constexpr std::uint64_t ticks_per_second = 10'000'000;
// 1970-01-01 00:00 in ticks.
inline constexpr std::uint64_t unix_epoch_ticks = 621'355'968'000'000'000;

// Local ticks for a UTC instant given as 100 ns units since the Unix epoch, shifted by the local
// offset from UTC. Instants before year 1 give 0.
std::uint64_t local_ticks(std::int64_t unix_100ns, std::int64_t utc_offset_seconds);

// Ticks of a calendar date and time of day (proleptic Gregorian), for pinning the clock in tests
// and from the console. Dates before year 1 and impossible dates (month 13, 30 February) give 0.
std::uint64_t ticks_from_date(int year, unsigned month, unsigned day, unsigned hour = 0,
                              unsigned minute = 0, unsigned second = 0);

// The system clock read now, in local time.
std::uint64_t local_ticks_now();

}  // namespace engine
