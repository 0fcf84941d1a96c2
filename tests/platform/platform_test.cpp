/*
 * Checks the behaviour shared by all platforms: network override, link filter, focus listeners,
 * vibration, screen sleep and the clock. ProbePlatform stands in for the back end, so tests set
 * the machine state by hand and see which calls get through the base class. The clock either
 * follows the system time plus any moves, or is pinned and advances only when told to. The last
 * test runs the same calls on HeadlessPlatform.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/headless_platform.h"

namespace {

using engine::Platform;
using engine::ticks_per_second;

// Records what reaches the back end, with a machine network state and system clock set by hand.
class ProbePlatform : public Platform {
 public:
  Reachability machine = Reachability::not_reachable;
  // Changes only when a test writes to it, so clock results can be compared exactly.
  std::uint64_t system_ticks = engine::ticks_from_date(2026, 6, 1, 9);
  std::vector<std::string> opened;
  int rumbles = 0;
  std::vector<ScreenSleep> applied;

 protected:
  // These overrides are reached through the public calls of the base class. A call the base
  // refuses leaves no trace in opened, rumbles or applied.
  Reachability detect_reachability() const override { return machine; }
  void do_open_url(const std::string& url) override { opened.push_back(url); }
  void do_vibrate() override { ++rumbles; }
  void apply_screen_sleep(ScreenSleep mode) override { applied.push_back(mode); }
  std::uint64_t system_clock_ticks() const override { return system_ticks; }
};

class PlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    // The log is shared by the whole process and outlives each fixture. Clearing it lets a test
    // count its own lines, and TearDown turns the echo back on for later tests.
    engine::log::set_echo(false);
    engine::log::clear_capture();
  }
  void TearDown() override { engine::log::set_echo(true); }
  ProbePlatform platform;
};

TEST_F(PlatformTest, ReachabilityFollowsTheMachineUnlessOverridden) {
  using R = Platform::Reachability;
  struct Case {
    R machine;
    std::optional<bool> override;
    R expected;
  };
  // No override passes the machine's state through. An override of true reports local_network even
  // with no network, and false reports not_reachable whatever the machine says.
  const Case cases[] = {
      {R::not_reachable, std::nullopt, R::not_reachable}, {R::carrier_data, std::nullopt, R::carrier_data},
      {R::local_network, std::nullopt, R::local_network}, {R::not_reachable, true, R::local_network},
      {R::local_network, false, R::not_reachable},         {R::carrier_data, false, R::not_reachable},
  };
  for (const auto& c : cases) {
    platform.machine = c.machine;
    platform.set_network_override(c.override);
    EXPECT_EQ(platform.reachability(), c.expected);
    EXPECT_EQ(platform.online(), c.expected != R::not_reachable);
  }
  // The last case left an override of false in place, which would hide the carrier data set next.
  platform.set_network_override(std::nullopt);
  platform.machine = R::carrier_data;
  EXPECT_TRUE(platform.online()) << "carrier data counts as online";
}

TEST_F(PlatformTest, OpensWebLinksAndRefusesTheRest) {
  EXPECT_TRUE(platform.open_url("https://example.com/privacy"));
  EXPECT_FALSE(platform.open_url("javascript:alert(1)"));
  EXPECT_FALSE(platform.open_url("file:///etc/passwd\n"));
  // The scheme is matched without regard to case, yet the link is recorded and passed on exactly
  // as written.
  EXPECT_TRUE(platform.open_url("HTTP://example.com/rate"));
  const std::vector<std::string> expected{"https://example.com/privacy", "HTTP://example.com/rate"};
  EXPECT_EQ(platform.opened_urls(), expected);
  EXPECT_EQ(platform.opened, expected) << "only accepted links reach the back end";
  const auto& lines = engine::log::captured();
  // Each refused link logs one line and accepted ones log none, so lines[0] and lines[1] belong to
  // the two refusals in order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("javascript:alert(1)"), std::string::npos);
  EXPECT_NE(lines[1].find("\\x0a"), std::string::npos) << "control bytes are escaped in the log";
  EXPECT_EQ(lines[1].find('\n'), std::string::npos);
}

TEST_F(PlatformTest, QuitIsARequest) {
  EXPECT_FALSE(platform.quit_requested());
  platform.request_quit();
  EXPECT_TRUE(platform.quit_requested());
}

TEST_F(PlatformTest, FocusChangesReachListeners) {
  std::vector<std::string> heard;
  const int a = platform.add_focus_listener([&](bool f) { heard.push_back(f ? "a+" : "a-"); });
  platform.add_focus_listener([&](bool f) { heard.push_back(f ? "b+" : "b-"); });
  EXPECT_TRUE(platform.has_focus());
  platform.notify_focus(false);
  platform.notify_focus(false);  // repeated report: no second change
  EXPECT_FALSE(platform.has_focus());
  platform.remove_focus_listener(a);
  platform.notify_focus(true);
  EXPECT_TRUE(platform.has_focus());
  // The first report reaches a and b, the repeat reaches no one, and the last reaches b alone
  // because a was removed before it.
  EXPECT_EQ(heard, (std::vector<std::string>{"a-", "b-", "b+"}));
}

TEST_F(PlatformTest, ListenersMayRemoveListenersWhileCalled) {
  std::vector<std::string> heard;
  // Declared ahead of the lambdas, which capture them by reference: each id is known only once
  // add_focus_listener has returned.
  int self = 0, later = 0;
  self = platform.add_focus_listener([&](bool) {
    heard.push_back("self");
    platform.remove_focus_listener(self);
    // Removing a listener that has not had its turn must also keep it from being called in the
    // round already under way, so later is never heard.
    platform.remove_focus_listener(later);
  });
  later = platform.add_focus_listener([&](bool) { heard.push_back("later"); });
  platform.notify_focus(false);
  platform.notify_focus(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"self"}));
}

TEST_F(PlatformTest, VibrationIsCountedAndReachesTheBackEnd) {
  platform.vibrate();
  platform.vibrate();
  EXPECT_EQ(platform.vibration_count(), 2);
  EXPECT_EQ(platform.rumbles, 2);
}

TEST_F(PlatformTest, ScreenSleepIsAppliedAndRemembered) {
  EXPECT_EQ(platform.screen_sleep(), Platform::ScreenSleep::system);
  platform.set_screen_sleep(Platform::ScreenSleep::never);
  EXPECT_EQ(platform.screen_sleep(), Platform::ScreenSleep::never);
  // Just the one explicit change is listed, so the starting mode is not sent to the back end by
  // itself.
  EXPECT_EQ(platform.applied, std::vector<Platform::ScreenSleep>{Platform::ScreenSleep::never});
}

TEST_F(PlatformTest, UnpinnedClockFollowsTheSystemPlusMoves) {
  const std::uint64_t start = platform.system_ticks;
  EXPECT_FALSE(platform.clock_pinned());
  EXPECT_EQ(platform.clock_ticks(), start);
  platform.advance_clock(5);  // the system clock moves by itself
  EXPECT_EQ(platform.clock_ticks(), start);
  platform.move_clock(86400);
  platform.system_ticks += 3 * ticks_per_second;
  // The move of one day and the system's own 3 s add up. Moves accumulate: going back two days
  // next leaves a net shift of minus one day.
  EXPECT_EQ(platform.clock_ticks(), start + (86400 + 3) * ticks_per_second);
  platform.move_clock(-86400 * 2);
  EXPECT_EQ(platform.clock_ticks(), start + 3 * ticks_per_second - 86400 * ticks_per_second);
}

TEST_F(PlatformTest, PinnedClockAdvancesOnlyByFrames) {
  const std::uint64_t pin = engine::ticks_from_date(2026, 1, 1, 23, 59, 59);
  platform.set_clock_ticks(pin);
  EXPECT_TRUE(platform.clock_pinned());
  // A pinned clock must not notice this jump of the system clock.
  platform.system_ticks += 100 * ticks_per_second;
  EXPECT_EQ(platform.clock_ticks(), pin);
  platform.advance_clock(0.5);
  platform.advance_clock(0.25);
  // 0.5 s and 0.25 s make three quarters of a second, 7'500'000 ticks. Both are exact in binary,
  // so equality can be tested.
  EXPECT_EQ(platform.clock_ticks(), pin + 3 * ticks_per_second / 4);
  platform.advance_clock(-1);  // real time never runs back
  platform.advance_clock(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(platform.clock_ticks(), pin + 3 * ticks_per_second / 4);
  platform.move_clock(24 * 3600);
  // move_clock works on a pinned clock too: 24 hours are 864'000'000'000 ticks.
  EXPECT_EQ(platform.clock_ticks(), pin + 3 * ticks_per_second / 4 + 864'000'000'000);
  platform.unpin_clock();
  // Unpinning drops the pinned time together with the move made while pinned, leaving the bare
  // system time.
  EXPECT_EQ(platform.clock_ticks(), platform.system_ticks);
}

TEST_F(PlatformTest, FramesOfAPinnedClockAddUpWithoutDrift) {
  platform.set_clock_ticks(1'000);
  for (int frame = 0; frame < 6000; ++frame) platform.advance_clock(1.0 / 60);
  // 100 s in sixtieths; each frame alone is 166666.67 ticks, so dropping the remainder would lose
  // 4000 ticks here.
  EXPECT_NEAR(static_cast<double>(platform.clock_ticks()), 1'000 + 100.0 * ticks_per_second, 2);
}

TEST_F(PlatformTest, ClockStopsAtItsEnds) {
  platform.set_clock_ticks(5 * ticks_per_second);
  // Ten seconds back from second 5 would fall below zero. Ticks are unsigned, so the clock must
  // stop at 0 and not wrap round.
  platform.move_clock(-10);
  EXPECT_EQ(platform.clock_ticks(), 0u);
  platform.set_clock_ticks(std::numeric_limits<std::uint64_t>::max() - 1);
  platform.advance_clock(1);
  EXPECT_EQ(platform.clock_ticks(), std::numeric_limits<std::uint64_t>::max());
  platform.unpin_clock();
  // This is about 1e37 ticks, far outside 64 bits, so the size of a move has to be limited before
  // it becomes an integer.
  platform.move_clock(-1e30);
  EXPECT_EQ(platform.clock_ticks(), 0u);
  platform.move_clock(std::numeric_limits<double>::infinity());
  EXPECT_EQ(platform.clock_ticks(), 0u) << "a non-finite move is ignored";
}

TEST(HeadlessPlatform, WorksAsAPlatform) {
  // This test does not use the fixture, so it has to switch the log echo off and on itself.
  engine::log::set_echo(false);
  engine::HeadlessPlatform platform;
  const auto machine = platform.reachability();  // the real machine: any answer, no crash
  EXPECT_NE(machine, Platform::Reachability::carrier_data) << "a desktop cannot tell carrier data";
  platform.set_network_override(false);
  EXPECT_FALSE(platform.online());
  platform.set_network_override(true);
  EXPECT_TRUE(platform.online());
  EXPECT_TRUE(platform.open_url("https://example.com"));
  EXPECT_FALSE(platform.open_url("mailto:x@example.com"));
  EXPECT_EQ(platform.opened_urls(), std::vector<std::string>{"https://example.com"});
  platform.vibrate();
  EXPECT_EQ(platform.vibration_count(), 1);
  platform.set_screen_sleep(Platform::ScreenSleep::never);
  EXPECT_EQ(platform.screen_sleep(), Platform::ScreenSleep::never);
  // Read before the platform's clock. In the other order time could pass between the two reads and
  // the comparison could fail.
  const std::uint64_t before = engine::local_ticks_now();
  const std::uint64_t now = platform.clock_ticks();
  EXPECT_GE(now, before) << "unpinned, the headless clock is the system's";
  engine::log::set_echo(true);
}

}  // namespace
