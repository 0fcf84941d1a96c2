/*
 * Checks the conversion of calendar dates and Unix time into ticks of 100 ns counted from the
 * start of year 1, and the reading of the local clock. Fixed dates pin down ticks_from_date first;
 * the other tests then use it to build their expected values. Input that is invalid or falls
 * before the first tick has to give 0.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

using engine::local_ticks;
using engine::ticks_from_date;
using engine::ticks_per_second;
using engine::unix_epoch_ticks;

// The fields follow the argument order of ticks_from_date. Month and day count from 1.
struct DateCase {
  int year;
  unsigned month, day, hour, minute, second;
  std::uint64_t ticks;  // as the .NET DateTime of that date reports them
};

TEST(Clock, DatesGiveTheirTicks) {
  const DateCase cases[] = {
      {1, 1, 1, 0, 0, 0, 0},
      {1, 1, 2, 0, 0, 0, 864'000'000'000},
      {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000},
      {2000, 1, 1, 0, 0, 0, 630'822'816'000'000'000},
      {2000, 3, 1, 0, 0, 0, 630'822'816'000'000'000 + 60ull * 86400 * ticks_per_second},  // leap year
      {2024, 2, 29, 12, 30, 15, 638'448'066'150'000'000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ticks_from_date(c.year, c.month, c.day, c.hour, c.minute, c.second), c.ticks)
        << c.year << "-" << c.month << "-" << c.day;
  }
  EXPECT_EQ(ticks_from_date(0, 12, 31), 0u) << "before year 1 stays at 0";
  EXPECT_EQ(ticks_from_date(2026, 13, 1), 0u);
  EXPECT_EQ(ticks_from_date(2026, 2, 30), 0u);
}

TEST(Clock, UnixTimeShiftsByTheLocalOffset) {
  EXPECT_EQ(local_ticks(0, 0), unix_epoch_ticks);
  EXPECT_EQ(local_ticks(0, 3600), unix_epoch_ticks + 3600 * ticks_per_second);
  // An offset of minus five and a half hours shows that offsets are taken in seconds and need not
  // be whole hours.
  EXPECT_EQ(local_ticks(0, -5 * 3600 - 1800), unix_epoch_ticks - (5 * 3600 + 1800) * ticks_per_second);
  // 2000-01-01 00:00:00.5 UTC seen from UTC+2.
  const std::int64_t unix_100ns = 946'684'800LL * 10'000'000 + 5'000'000;
  // Midnight UTC is 02:00 at UTC+2, and the half second of 5'000'000 units must survive the shift.
  EXPECT_EQ(local_ticks(unix_100ns, 7200), ticks_from_date(2000, 1, 1, 2) + ticks_per_second / 2);
  // This is one unit before tick 0. The result is unsigned, so it must stop at 0 and not wrap to a
  // huge value.
  EXPECT_EQ(local_ticks(-static_cast<std::int64_t>(unix_epoch_ticks) - 1, 0), 0u);
}

// The system read agrees with the local calendar time the C library reports.
TEST(Clock, NowMatchesTheLocalCalendar) {
  auto calendar_ticks = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0. A leap second of 60 is cut to 59 to
    // stay within a normal minute.
    return ticks_from_date(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday),
                           static_cast<unsigned>(tm.tm_hour), static_cast<unsigned>(tm.tm_min),
                           static_cast<unsigned>(std::min(tm.tm_sec, 59)));
  };
  const std::uint64_t before = calendar_ticks();
  const std::uint64_t now = engine::local_ticks_now();
  // time() drops the fraction: at 12:00:05.9 it reports :05, below the real time, so the upper
  // bound needs the extra seconds.
  const std::uint64_t after = calendar_ticks() + 2 * ticks_per_second;  // whole seconds, leap second
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

}  // namespace
