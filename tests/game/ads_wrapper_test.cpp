/*
 * Drives the ads facade against a service that logs calls instead of showing ads, in a world whose
 * frames are stepped by hand. The tests hand callbacks to the facade, advance real time and
 * compare the service's log, the loading panel and the callbacks that ran. The facade's instance
 * and its quitting flag are process-wide statics, so they are reset before a world is loaded. The
 * last test does without the fixture, to see an instance made on demand.
 */
#include "game/ads/ads_wrapper.h"

#include <gtest/gtest.h>

#include "adservice/ad_service.h"
#include "engine/platform/headless_platform.h"
#include "game/ads/splash_ad_event_listener.h"

using Quorvel::Advertisement::AdsWrapper;
using Quorvel::Advertisement::SplashAdEventListener;

namespace {

// Records each call with the real time at which it came.
class RecordingService : public adservice::AdService {
 public:
  struct Call {
    std::string what;
    double at;
  };
  std::vector<Call> log;
  // Chooses which callback a rewarded call runs. It runs inside the call, so a test can check its
  // counters on the next line without stepping frames.
  bool has_video = true;
  void show_banner(int slot) override { note("show " + std::to_string(slot)); }
  void hide_banner(int slot) override { note("hide " + std::to_string(slot)); }
  void hide_all_banners() override { note("hide-all"); }
  void show_interstitial() override { note("interstitial"); }
  void show_rewarded_video(adservice::Callback reward, adservice::Callback na) override {
    note("rewarded");
    (has_video ? reward : na)();
  }
  void show_rewarded_video_with_loading(adservice::Callback reward, adservice::Callback na) override {
    note("rewarded-loading");
    (has_video ? reward : na)();
  }

 private:
  void note(std::string what) {
    // record() gets the text before the move below empties it. The base class then answers calls()
    // with names alone, while log adds the time.
    record(what);
    log.push_back({std::move(what), engine::world().time().real});
  }
};

// Loads a scene that holds the facade and its hidden panel. A second scene without either lets a
// test see what outlives a load.
class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<RecordingService>();
    // The bare pointer is taken before ownership moves into install(). It is for use within the
    // test body, since TearDown takes the service out again.
    service = s.get();
    adservice::install(std::move(s));
    // An earlier test may have left a pointer into its destroyed world, or the quitting flag set.
    // With that flag set GetInstance() returns null and the assertion below would fail.
    AdsWrapper::instance = nullptr;
    AdsWrapper::m_applicationIsQuitting = false;
    world.set_platform(&platform);
    world.set_build_order({{"Ads", "", [](engine::World& w) {
                              engine::GameObject* holder = w.create_object("Ads");
                              engine::GameObject* panel = w.create_object("LoadingPanel", holder);
                              panel->set_active(false);
                              holder->add<AdsWrapper>()->adsLoadingPanel = panel;
                            }},
                           {"Other", "", [](engine::World& w) { w.create_object("Thing"); }}});
    world.load_now(0);
    ads = AdsWrapper::GetInstance();
    ASSERT_NE(ads, nullptr);
    panel = world.find_path("/Ads/LoadingPanel");
  }
  void TearDown() override { adservice::install(nullptr); }

  void online(bool on) { platform.set_network_override(on); }
  // Runs 1/60 s frames until `seconds` of real time have passed since now.
  void advance(double seconds) {
    // The end is fixed from the clock at the call, so successive calls add up. The 1e-9 absorbs
    // rounding in the summed frame times, which could otherwise cost an extra frame: advance(0.5)
    // is meant to be 30 frames.
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) world.frame(1.0 / 60.0);
  }

  engine::World world;
  engine::HeadlessPlatform platform;
  RecordingService* service = nullptr;
  AdsWrapper* ads = nullptr;
  engine::GameObject* panel = nullptr;
};

TEST_F(Facade, OfflineInterstitialRunsTheContinuationBeforeReturningAndShowsNoPanel) {
  online(false);
  bool ran = false;
  ads->ShowInterstitial([&] { ran = true; });
  EXPECT_TRUE(ran);
  // Three seconds is longer than the whole online wait of two, so a panel or a request that came
  // late would be seen too.
  advance(3);
  EXPECT_FALSE(panel->active_self());
  EXPECT_TRUE(service->log.empty());
}

TEST_F(Facade, OnlineInterstitialShowsThePanelForTwoRealSecondsAndAsksAtOneAndAHalf) {
  online(true);
  std::vector<double> continued;
  for (double scale : {1.0, 0.0}) {
    // Both rounds share one fixture, so the records of the first must go before the second counts
    // its own.
    service->log.clear();
    continued.clear();
    world.time().scale = scale;  // the waits are real-time: a scale of 0 delays nothing
    double t0 = world.time().real;
    ads->ShowInterstitial([&] { continued.push_back(world.time().real - t0); });
    EXPECT_TRUE(panel->active_self());
    // The steps straddle the two deadlines: 1.45 s is just before the request at 1.5, 1.55 s just
    // after it, and 2.05 s just after the end at 2.0.
    advance(1.45);
    EXPECT_TRUE(service->log.empty()) << "scale " << scale;
    advance(0.1);
    ASSERT_EQ(service->log.size(), 1u);
    // A wait can only end on a frame, so the time may be off by one frame length.
    EXPECT_NEAR(service->log[0].at - t0, 1.5, 1.0 / 60);
    advance(0.5);
    EXPECT_FALSE(panel->active_self());
    ASSERT_EQ(continued.size(), 1u) << "scale " << scale;
    EXPECT_NEAR(continued[0], 2.0, 1.0 / 60);
  }
}

TEST_F(Facade, ASceneLoadDuringTheWaitDoesNotLoseTheContinuation) {
  online(true);
  bool ran = false;
  ads->ShowInterstitial([&] { ran = true; });
  // The load is requested while the wait is running. The scene it brings in has no facade, so the
  // continuation depends on the old object living on.
  world.request_load("Other");
  advance(0.5);
  EXPECT_EQ(world.scene_name(), "Other");
  advance(2);
  EXPECT_TRUE(ran);
  EXPECT_EQ(AdsWrapper::GetInstance(), ads);
}

TEST_F(Facade, TwoRequestsOneSecondApartRunSideBySideOverOnePanel) {
  online(true);
  double t0 = world.time().real;
  std::vector<double> continued;
  // A negative value means the panel has not been seen hidden yet. The loop below steps single
  // frames to catch the first one in which it is.
  double panel_off = -1;
  ads->ShowInterstitial([&] { continued.push_back(world.time().real - t0); });
  advance(1.0);
  // Times are still measured from the first request. This one starts at 1.0, so it asks at 1.0 +
  // 1.5 = 2.5 and continues at 1.0 + 2.0 = 3.0.
  ads->ShowInterstitial([&] { continued.push_back(world.time().real - t0); });
  while (world.time().real - t0 < 3.5) {
    world.frame(1.0 / 60.0);
    if (panel_off < 0 && !panel->active_self()) panel_off = world.time().real - t0;
  }
  ASSERT_EQ(service->log.size(), 2u);
  EXPECT_NEAR(service->log[0].at - t0, 1.5, 1.0 / 60);
  EXPECT_NEAR(service->log[1].at - t0, 2.5, 1.0 / 60);
  EXPECT_NEAR(panel_off, 2.0, 1.0 / 60) << "hidden when the first one ends";
  ASSERT_EQ(continued.size(), 2u);
  EXPECT_NEAR(continued[0], 2.0, 1.0 / 60);
  EXPECT_NEAR(continued[1], 3.0, 1.0 / 60);
}

TEST_F(Facade, RewardedVideosAndReachabilityForms) {
  int reward = 0, no_net = 0, na = 0;
  auto r = [&] { ++reward; };
  auto n = [&] { ++no_net; };
  auto a = [&] { ++na; };
  online(false);
  ads->ShowRewardedAds(r, nullptr, a);  // offline without noInternet: nothing at all
  EXPECT_TRUE(service->log.empty());
  ads->ShowRewardedAds(r, n, a);
  EXPECT_EQ(no_net, 1);
  ads->ShowRewardedAds(r, a);  // the two-callback form skips the online test
  // One entry is expected, because neither of the two offline calls above reached the service.
  EXPECT_EQ(service->calls(), std::vector<std::string>{"rewarded"});
  online(true);
  service->has_video = false;
  ads->ShowRewardedAdsLoading(r, n, a);
  EXPECT_EQ(na, 1);
  EXPECT_EQ(service->calls().back(), "rewarded-loading");
  // Still the one reward from the two-callback call: without a video the loading form ran only the
  // third callback.
  EXPECT_EQ(reward, 1);
  int with = 0, without = 0;
  online(false);
  ads->InternetReachability([&] { ++with; });
  EXPECT_EQ(with + without, 0) << "one callback, offline: nothing runs";
  ads->InternetReachability([&] { ++with; }, [&] { ++without; });
  EXPECT_EQ(without, 1);
}

TEST_F(Facade, SplashListenerResetsTheBanners) {
  engine::GameObject* o = world.create_object("Listener");
  o->add<SplashAdEventListener>()->OnSplashAds();
  // The order matters as well as the set: hiding everything last would leave no banner up.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"hide-all", "show 1", "show 2"}));
}

TEST_F(Facade, SingletonKeepsTheFirstAndDropsLaterCopies) {
  // The scene with the facade is loaded again: its copy removes itself.
  world.request_load("Ads");
  advance(0.1);
  EXPECT_EQ(AdsWrapper::GetInstance(), ads);
  int copies = 0;
  // The comparison adds 0 or 1 per root. The surviving facade is still among the roots, so a copy
  // that failed to remove itself would make this 2.
  for (engine::GameObject* r : world.roots()) copies += r->name() == "Ads";
  EXPECT_EQ(copies, 1);
  // After quitting has begun there is no instance and nothing is made.
  world.quit();
  EXPECT_EQ(AdsWrapper::GetInstance(), nullptr);
}

TEST(SingletonOnDemand, GetInstanceWithNothingThereMakesOneThatSurvivesLoads) {
  engine::World world;
  AdsWrapper::instance = nullptr;
  AdsWrapper::m_applicationIsQuitting = false;
  // Both scenes build nothing, so the single root counted after the load can only be the object
  // GetInstance() made.
  world.set_build_order({{"Empty", "", [](engine::World&) {}}, {"Empty2", "", [](engine::World&) {}}});
  world.load_now(0);
  AdsWrapper* made = AdsWrapper::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), "AdsWrapper");
  EXPECT_EQ(AdsWrapper::GetInstance(), made);
  world.request_load(1);
  world.frame(1.0 / 60);
  EXPECT_EQ(AdsWrapper::GetInstance(), made);
  EXPECT_EQ(world.roots().size(), 1u);
  // Without a panel the interstitial still runs its continuation after the wait.
  engine::HeadlessPlatform platform;
  platform.set_network_override(true);
  world.set_platform(&platform);
  bool ran = false;
  made->ShowInterstitial([&] { ran = true; });
  // 121 frames are about 2.017 s, one frame past the two-second wait.
  for (int i = 0; i < 121; ++i) world.frame(1.0 / 60);
  EXPECT_TRUE(ran);
}

}  // namespace
