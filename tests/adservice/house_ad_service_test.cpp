/*
 * Exercises the house ad service inside a real engine world: a test calls the service, lets
 * simulated frames run or taps a close button, then checks the objects under /HouseAds, the
 * recorded calls and the reward counters. The fixture installs a new service before each test and
 * keeps a plain pointer to it, so the tests can set its fill and query it. Tests move time with
 * advance(), in frames of 1/60 s.
 */
#include "adservice/house_ad_service.h"

#include <gtest/gtest.h>

#include "engine/components/ui.h"
#include "engine/components/ui_input.h"

namespace {

class HouseAds : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<adservice::HouseAdService>();
    // The plain pointer is taken before the move, which leaves s empty.
    house = s.get();
    adservice::install(std::move(s));
  }
  void TearDown() override { adservice::install(nullptr); }
  // Runs whole frames until the real clock has moved by `seconds`; 0.2 takes 12 frames. The 1e-9
  // slack keeps a rounding error in the summed steps from costing an extra frame.
  void advance(double seconds) {
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) world.frame(1.0 / 60.0);
  }
  engine::GameObject* part(const char* path) { return world.find_path(path); }

  engine::World world;
  adservice::HouseAdService* house = nullptr;
};

TEST_F(HouseAds, BannersShowInTheirSlotsAndCallsAreListedInOrder) {
  house->show_banner(1);
  house->show_banner(2);
  house->hide_banner(2);
  house->show_banner(3);
  EXPECT_TRUE(part("/HouseAds/Banner1")->active_self());
  EXPECT_FALSE(part("/HouseAds/Banner2")->active_self());
  EXPECT_TRUE(part("/HouseAds/Banner3")->active_self());
  house->hide_all_banners();
  EXPECT_FALSE(part("/HouseAds/Banner1")->active_self());
  EXPECT_EQ(house->calls(), (std::vector<std::string>{"show 1", "show 2", "hide 2", "show 3", "hide-all"}));
  // Small banners hug the top corners of a 16:9 screen.
  engine::ui::Rect left = engine::ui::screen_rect(*part("/HouseAds/Banner1"));
  // Both banners are hidden by now, so the layout has to hold for inactive objects too.
  engine::ui::Rect right = engine::ui::screen_rect(*part("/HouseAds/Banner2"));
  EXPECT_LT(left.x, 20);
  EXPECT_GT(right.x + right.w, 1260);
  EXPECT_LT(left.y, 20);
}

TEST_F(HouseAds, ALongRunKeepsOnlyTheRecentCalls) {
  const std::size_t total = adservice::AdService::kRecentCalls + 500;
  for (std::size_t i = 0; i < total; ++i) house->hide_banner(static_cast<int>(i));
  ASSERT_EQ(house->calls().size(), adservice::AdService::kRecentCalls);
  // Ids count up from 0 and there are 500 calls too many, so 0 to 499 drop out and 500 is the
  // oldest kept.
  EXPECT_EQ(house->calls().front(), "hide 500") << "the oldest go first";
  EXPECT_EQ(house->calls().back(), "hide " + std::to_string(total - 1));
}

TEST_F(HouseAds, InterstitialCardStaysUntilThePlayerClosesIt) {
  house->fill.interstitial = adservice::InterstitialFill::none;
  house->show_interstitial();
  EXPECT_FALSE(house->interstitial_open());
  house->fill.interstitial = adservice::InterstitialFill::ready;
  house->show_interstitial();
  advance(10);
  ASSERT_TRUE(house->interstitial_open());
  engine::GameObject* close = part("/HouseAds/Interstitial/Close");
  engine::ui::tap(world, engine::ui::screen_rect(*close).centre());
  EXPECT_FALSE(house->interstitial_open());
  EXPECT_FALSE(part("/HouseAds/Interstitial")->active_self());
}

TEST_F(HouseAds, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    adservice::RewardedOutcome outcome;
    bool loading;
    int rewards, unavailable;
    // Time from the call to the end of the video; 0 means the answer must come within the call,
    // with no frame run.
    double seconds;
  } cases[] = {
      {adservice::RewardedOutcome::watch, false, 1, 0, 5.0},
      {adservice::RewardedOutcome::watch, true, 1, 0, 6.0},  // its own loading screen first
      {adservice::RewardedOutcome::close, false, 0, 0, 5.0},
      {adservice::RewardedOutcome::unavailable, false, 0, 1, 0.0},
  };
  for (const Case& c : cases) {
    int rewards = 0, unavailable = 0;
    house->fill.rewarded = c.outcome;
    auto reward = [&] { ++rewards; };
    auto na = [&] { ++unavailable; };
    if (c.loading)
      house->show_rewarded_video_with_loading(reward, na);
    else
      house->show_rewarded_video(reward, na);
    if (c.seconds > 0) {
      // Brackets the end by 0.1 s: for 5.0 the checks fall at 4.9 s and 5.1 s.
      advance(c.seconds - 0.1);
      EXPECT_EQ(rewards, 0) << "not before the end";
      advance(0.2);
    }
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(unavailable, c.unavailable);
    EXPECT_FALSE(house->video_open());
  }
}

TEST_F(HouseAds, ClosingTheVideoEarlyPaysNothing) {
  int rewards = 0;
  house->show_rewarded_video([&] { ++rewards; }, [] {});
  advance(2);
  ASSERT_TRUE(part("/HouseAds/RewardedVideo")->active_self());
  engine::ui::tap(world, engine::ui::screen_rect(*part("/HouseAds/RewardedVideo/Close")).centre());
  // Takes the clock to about 7 s, past the 5 s at which a full watch pays.
  advance(5);
  EXPECT_EQ(rewards, 0);
}

}  // namespace
