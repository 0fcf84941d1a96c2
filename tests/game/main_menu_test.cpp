/*
 * Runs the main menu script in a headless engine world and checks its effects on panels, stored
 * preferences, vehicle settings, ad calls and scene loads. The fixture registers three small
 * scenes: Boot creates the ads facade, Mainmenu builds the script with its panels, and Gameplay
 * notes each load with the level chosen. A test sets the starting conditions, opens the menu,
 * calls button handlers directly and steps frames until the timed waits have run. Level number,
 * vehicle settings, ad service and facade are process-wide, so the fixture resets them around each
 * test.
 */
#include "game/frontend/main_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "adservice/ad_service.h"
#include "engine/platform/headless_platform.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/ads_wrapper.h"
#include "vehicle/vehicle_settings.h"

using Quorvel::Advertisement::AdsWrapper;

namespace {

// Turns ad requests into short strings, so a test can compare both the calls and their order with
// one vector. The callbacks of the rewarded videos are dropped unused.
class Recorder : public adservice::AdService {
 public:
  void show_banner(int slot) override { record("show " + std::to_string(slot)); }
  void hide_banner(int slot) override { record("hide " + std::to_string(slot)); }
  void hide_all_banners() override { record("hide-all"); }
  void show_interstitial() override { record("interstitial"); }
  void show_rewarded_video(adservice::Callback, adservice::Callback) override { record("rewarded"); }
  void show_rewarded_video_with_loading(adservice::Callback, adservice::Callback) override {
    record("rewarded-loading");
  }
};

// Notes, when its object is switched on, the controller's input mode and the stored scheme at that
// moment: the order of a scheme button's steps shows in them.
class EnableWitness : public engine::Component {
 public:
  std::vector<std::pair<int, int>> seen;  // (input mode, stored "Control" or -1)
  // Adds one entry per activation, so the length of `seen` also tells how often the object was
  // switched on. A missing store and a missing key both read as -1.
  void on_enable() override {
    auto* prefs = engine::world().prefs();
    seen.emplace_back(static_cast<int>(vehicle::settings().input_mode),
                      prefs && prefs->has_key("Control") ? prefs->get_int("Control") : -1);
  }
};
const engine::Registration<EnableWitness> witness_type("MenuEnableWitness", [](auto&) {});

// The order is a contract: build_menu pairs these names by index with its array of references, and
// the expected marks of the stored scheme test use the same positions. The spellings are also the
// object names looked up under /Menu.
const std::vector<std::string> kIndicators = {"streeingon", "steeringoff", "arrowon",
                                              "arrowsoff",  "titleon",     "titleoff"};

class Menu : public ::testing::Test {
 protected:
  // The recorder has to be installed and the facade's statics cleared before load_now(0), because
  // that call runs Boot, which creates the AdsWrapper. `ads_service` is a plain pointer kept from
  // before the move, for use until TearDown replaces the service.
  void SetUp() override {
    auto r = std::make_unique<Recorder>();
    ads_service = r.get();
    adservice::install(std::move(r));
    // Statics outlive a test. One test below leaves the quitting flag set, and without this reset
    // the tests after it would get no facade.
    AdsWrapper::instance = nullptr;
    AdsWrapper::m_applicationIsQuitting = false;
    MainMenu::Levelno = 0;
    vehicle::settings() = vehicle::Settings{};
    platform.set_network_override(false);
    world.set_platform(&platform);
    world.set_prefs(store.get());
    // The Mainmenu builder reads `initial` when the scene loads, so a test must fill that map
    // before open_menu().
    world.set_build_order({{"Boot", "", [](engine::World& w) { w.create_object("Ads")->add<AdsWrapper>(); }},
                           {"Mainmenu", "", [this](engine::World& w) { build_menu(w); }},
                           {"Gameplay", "", [this](engine::World& w) {
                              ++gameplay_loads;
                              // The level is copied at the moment of loading, so a later change to
                              // the static cannot hide which level the scene was loaded with.
                              gameplay_levelno.push_back(MainMenu::Levelno);
                              w.create_object("City");
                            }}});
    world.load_now(0);
    world.frame(1.0 / 60);
  }
  void TearDown() override {
    adservice::install(nullptr);
    vehicle::settings() = vehicle::Settings{};
    MainMenu::Levelno = 0;
  }

  // The script is added before its references are filled, which works because it starts in the
  // scene's first frame, after this builder has returned.
  void build_menu(engine::World& w) {
    engine::GameObject* root = w.create_object("Menu");
    auto* menu = root->add<MainMenu>();
    auto make = [&](const std::string& name) {
      engine::GameObject* o = w.create_object(name, root);
      // Checking count() first keeps the lookup from inserting names; a part without an entry
      // starts switched off.
      bool on = initial.count(name) ? initial[name] : false;
      o->set_active(on);
      return o;
    };
    menu->lloading = make("lloading");
    menu->minpanel = make("minpanel");
    menu->exitpanel = make("exitpanel");
    menu->profilePanel = make("profilePanel");
    menu->dailyreward = make("dailyreward");
    engine::Ref<engine::GameObject>* slots[] = {&menu->streeingon, &menu->steeringoff, &menu->arrowon,
                                                &menu->arrowsoff,  &menu->titleon,     &menu->titleoff};
    for (std::size_t i = 0; i < kIndicators.size(); ++i) *slots[i] = make(kIndicators[i]);
    // Added after the panel has its starting state. With the panel off by default, what the
    // witness notes comes from the script switching it on.
    minpanel_witness = menu->minpanel->add<EnableWitness>();
  }

  // Loads the menu scene and runs its first frame (the script starts there).
  MainMenu* open_menu() {
    // Each call builds the scene anew, with a new script, new parts and an empty witness, so tests
    // that reopen the menu in a loop must fetch their pointers again.
    world.request_load("Mainmenu");
    world.frame(1.0 / 60);
    world.frame(1.0 / 60);
    return menu();
  }
  MainMenu* menu() const {
    engine::GameObject* o = world.find_path("/Menu");
    return o ? o->get<MainMenu>() : nullptr;
  }
  engine::GameObject* part(const std::string& name) const { return world.find_path("/Menu/" + name); }
  // Reads the object's own switch, not its parents'. There is no null check, so the menu scene
  // must still be loaded and the name must be one that build_menu makes.
  bool on(const std::string& name) const { return part(name)->active_self(); }
  // Counts real seconds whatever the time scale: at scale 0.5, advance(2) moves scaled time by
  // about 1. The small tolerance stops accumulated rounding from adding a frame at the end.
  void advance(double seconds) {
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) world.frame(1.0 / 60);
  }

  engine::World world;
  engine::HeadlessPlatform platform;
  std::unique_ptr<engine::PrefsStore> store = engine::PrefsStore::open_in_memory();
  Recorder* ads_service = nullptr;
  std::map<std::string, bool> initial;
  EnableWitness* minpanel_witness = nullptr;
  int gameplay_loads = 0;
  std::vector<int> gameplay_levelno;
};

// Volume, time scale and both panels start at values opposite to the expected ones, so a start
// that did nothing would fail.
TEST_F(Menu, SceneStartResetsVolumeAndTimeShowsTheProfileAndPlacesBanners) {
  world.master_volume = 0.2;
  world.time().scale = 0.5;
  initial["minpanel"] = true;
  initial["profilePanel"] = false;
  open_menu();
  EXPECT_DOUBLE_EQ(world.master_volume, 1.0);
  EXPECT_DOUBLE_EQ(world.time().scale, 1.0);
  EXPECT_FALSE(on("minpanel"));
  EXPECT_TRUE(on("profilePanel"));
  EXPECT_EQ(store->get_int("once"), 1) << "first start marks the menu as seen";
  // These three calls are the baseline for the tests that later expect a size of 3, meaning
  // nothing was added after the start.
  EXPECT_EQ(ads_service->calls(), (std::vector<std::string>{"hide-all", "show 1", "show 2"}));
  // With no "Control" stored the marks come up as for 0, the value Streeingctrl writes, yet the
  // mode expected here is touch_buttons.
  EXPECT_EQ(vehicle::settings().input_mode, vehicle::InputMode::touch_buttons)
      << "the stored scheme does not reach the controller at start";
}

// The panel ends up off in both rounds, so its final state cannot tell them apart; the witness
// can, with no activation on a first start and one when "once" was stored. The store is cleared
// per round because the start itself writes "once".
TEST_F(Menu, MainPanelIsShownAndHiddenAgainInTheSameStartOnceTheMenuWasSeen) {
  for (int once : {0, 1}) {
    store->clear();
    if (once) store->set_int("once", 1);
    open_menu();
    EXPECT_EQ(minpanel_witness->seen.size(), static_cast<std::size_t>(once)) << "once=" << once;
    EXPECT_FALSE(on("minpanel"));
    EXPECT_TRUE(on("profilePanel"));
    EXPECT_EQ(store->get_int("once"), 1);
  }
}

// Scheme indicators at start, from the stored "Control": 1 on, 0 off, -1 unchanged.
TEST_F(Menu, StoredSchemeSetsOnlyItsIndicatorPairs) {
  struct Case {
    std::optional<int> control;
    std::vector<int> expect;  // in kIndicators order
  };
  // An absent key gives the same marks as 0. For 1, streeingon and arrowsoff go off while
  // steeringoff and arrowon go on, and the title pair stays as it was. Values outside 0 to 2
  // change nothing.
  const std::vector<Case> cases = {
      {std::nullopt, {1, 0, 0, 1, -1, -1}},
      {0, {1, 0, 0, 1, -1, -1}},
      {1, {0, 1, 1, 0, -1, -1}},
      {2, {-1, -1, -1, -1, 0, 1}},
      {3, {-1, -1, -1, -1, -1, -1}},
      {-1, {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // Both starting states are needed: with one alone, an indicator left unchanged would look the
    // same as one set to that state.
    for (bool scene_state : {false, true}) {
      store->clear();
      if (c.control) store->set_int("Control", *c.control);
      for (const auto& name : kIndicators) initial[name] = scene_state;
      open_menu();
      for (std::size_t i = 0; i < kIndicators.size(); ++i) {
        bool want = c.expect[i] < 0 ? scene_state : c.expect[i] == 1;
        EXPECT_EQ(on(kIndicators[i]), want) << "Control=" << (c.control ? std::to_string(*c.control) : "absent")
                                            << " scene state " << scene_state << ": " << kIndicators[i];
      }
    }
  }
}

TEST_F(Menu, SchemeButtonsSetTheModeThenTheMarksThenTheKey) {
  struct Case {
    void (MainMenu::*handler)();
    vehicle::InputMode mode;
    std::string activates, deactivates;
    int control;
  };
  const std::vector<Case> cases = {
      {&MainMenu::Streeingctrl, vehicle::InputMode::steering_wheel, "streeingon", "arrowon", 0},
      {&MainMenu::Buttonctrl, vehicle::InputMode::touch_buttons, "arrowon", "streeingon", 1},
      {&MainMenu::btntitle, vehicle::InputMode::tilt, "titleoff", "titleon", 2},
  };
  for (const Case& c : cases) {
    for (bool scene_state : {false, true}) {
      store->clear();
      store->set_int("Control", 9);  // marks nothing at start, so every mark keeps the scene state
      for (const auto& name : kIndicators) initial[name] = scene_state;
      // Starts from a mode other than the expected one, so the check proves that the handler wrote
      // it.
      vehicle::settings().input_mode = c.mode == vehicle::InputMode::tilt ? vehicle::InputMode::steering_wheel
                                                                          : vehicle::InputMode::tilt;
      MainMenu* m = open_menu();
      // Switched off first so that the handler causes a real off-to-on change. Where the scene
      // state is on, the mark would otherwise already be active and the witness would have nothing
      // to note.
      part(c.activates)->set_active(false);
      auto* witness = part(c.activates)->add<EnableWitness>();
      (m->*c.handler)();
      EXPECT_EQ(vehicle::settings().input_mode, c.mode);
      EXPECT_EQ(store->get_int("Control"), c.control);
      EXPECT_TRUE(on(c.activates));
      EXPECT_FALSE(on(c.deactivates));
      for (const auto& name : kIndicators) {
        if (name == c.activates || name == c.deactivates) continue;
        EXPECT_EQ(on(name), scene_state) << name << " untouched by " << c.control;
      }
      ASSERT_EQ(witness->seen.size(), 1u);
      EXPECT_EQ(witness->seen[0].first, static_cast<int>(c.mode)) << "mode set before the marks";
      // The 9 stored before the menu opened is still there when the mark goes on, while the check
      // after the handler finds the new value.
      EXPECT_EQ(witness->seen[0].second, 9) << "key written after the marks";
    }
  }
}

// The first press fixes the time and the last one the level: pressed at 0 s with 3 and at 1 s with
// 5, the scene loads at 2 s with level 5. The loop runs on to 4 s because a second wait, begun at
// 1 s, would end at about 3 s and show as a second load.
TEST_F(Menu, TwoLevelButtonsWithinTwoSecondsLoadOnceWithTheLastLevel) {
  MainMenu* m = open_menu();
  double t0 = world.time().scaled;
  m->levelfuntion(3);
  EXPECT_EQ(MainMenu::Levelno, 3);
  advance(1.0);
  m->levelfuntion(5);
  EXPECT_EQ(MainMenu::Levelno, 5);
  EXPECT_FALSE(on("lloading")) << "levels show no loading panel";
  double loaded_at = -1;
  while (world.time().scaled - t0 < 4.0) {
    world.frame(1.0 / 60);
    if (loaded_at < 0 && world.scene_name() == "Gameplay") loaded_at = world.time().scaled - t0;
  }
  EXPECT_EQ(gameplay_loads, 1);
  EXPECT_EQ(gameplay_levelno, std::vector<int>{5});
  EXPECT_NEAR(loaded_at, 2.0, 1.5 / 60);
  EXPECT_EQ(ads_service->calls().size(), 3u) << "no ad for a level button";
}

// At half speed the two scaled seconds take four real ones: 3.9 real seconds give 1.95 scaled and
// no load, 4.1 give 2.05 and the load.
TEST_F(Menu, LevelWaitIsInScaledSeconds) {
  MainMenu* m = open_menu();
  world.time().scale = 0.5;
  m->levelfuntion(2);
  advance(3.9);
  EXPECT_EQ(gameplay_loads, 0);
  advance(0.2);
  EXPECT_EQ(gameplay_loads, 1);
}

TEST_F(Menu, ModeButtonOfflineShowsLoadingAtOnceAndLoadsOneAndAHalfSecondsLater) {
  platform.set_network_override(false);
  MainMenu* m = open_menu();
  ads_service->clear_calls();
  m->modefunction(8);
  EXPECT_EQ(MainMenu::Levelno, 8);
  EXPECT_TRUE(on("lloading"));
  EXPECT_TRUE(ads_service->calls().empty()) << "offline: no interstitial asked";
  advance(1.45);
  EXPECT_EQ(gameplay_loads, 0);
  advance(0.1);
  EXPECT_EQ(gameplay_loads, 1);
  EXPECT_EQ(gameplay_levelno, std::vector<int>{8});
}

// Two waits follow each other: two real seconds for the ad, then 1.5 s before the load. At scale
// 0.25 a scaled ad wait would take eight real seconds, so the panel showing after 2.05 proves real
// time. Levelno starts at 1 to show that the new level is not written until the ad wait ends.
TEST_F(Menu, ModeButtonOnlineWaitsForTheInterstitialTwoRealSeconds) {
  platform.set_network_override(true);
  MainMenu* m = open_menu();
  ads_service->clear_calls();
  MainMenu::Levelno = 1;
  world.time().scale = 0.25;  // the facade's wait is real time
  m->modefunction(6);
  advance(1.95);
  EXPECT_FALSE(on("lloading"));
  EXPECT_EQ(MainMenu::Levelno, 1);
  advance(0.1);
  EXPECT_TRUE(on("lloading"));
  EXPECT_EQ(MainMenu::Levelno, 6);
  EXPECT_EQ(ads_service->calls(), std::vector<std::string>{"interstitial"});
  world.time().scale = 1;
  advance(1.45);
  EXPECT_EQ(gameplay_loads, 0);
  advance(0.1);
  EXPECT_EQ(gameplay_levelno, std::vector<int>{6});
}

// The level load falls at 2 s and the mode button's continuation at 2.5 s, when the menu scene has
// been replaced. Time runs on to 4 s, and the level must still be 4 instead of 8. `m` must not be
// used once Gameplay has loaded.
TEST_F(Menu, ModeContinuationAfterTheMenuIsGoneLeavesTheLevelAlone) {
  platform.set_network_override(true);
  MainMenu* m = open_menu();
  m->levelfuntion(4);
  advance(0.5);
  m->modefunction(8);  // continues 2 real seconds later, after the level has loaded
  advance(3.5);
  EXPECT_EQ(world.scene_name(), "Gameplay");
  EXPECT_EQ(gameplay_loads, 1);
  EXPECT_EQ(MainMenu::Levelno, 4);
}

TEST_F(Menu, WithoutAFacadeAModeButtonDoesNothing) {
  MainMenu* m = open_menu();
  // Set after the menu has opened, so the three banner calls of the start are still made. The four
  // seconds that follow exceed the longest path, 2 s for the ad plus 1.5 s for the load.
  AdsWrapper::m_applicationIsQuitting = true;  // GetInstance gives none from now on
  m->modefunction(8);
  m->OnExitSettingButton();
  m->OnExitSettingBackButton();
  advance(4);
  EXPECT_EQ(MainMenu::Levelno, 0);
  EXPECT_FALSE(on("lloading"));
  EXPECT_EQ(gameplay_loads, 0);
  EXPECT_EQ(ads_service->calls().size(), 3u);
}

TEST_F(Menu, ExitDialog) {
  MainMenu* m = open_menu();
  // No() sets full volume instead of restoring an earlier one, hence the silent, partial and full
  // starting values.
  for (double before : {0.0, 0.35, 1.0}) {
    world.master_volume = before;
    part("exitpanel")->set_active(true);
    part("minpanel")->set_active(false);
    m->No();
    EXPECT_DOUBLE_EQ(world.master_volume, 1.0) << before;
    EXPECT_TRUE(on("minpanel"));
    EXPECT_FALSE(on("exitpanel"));
  }
  bool handler_ran = false;
  world.set_quit_handler([&] { handler_ran = true; });
  // Leaves an uncommitted write in the store; without it the check after yes() would pass even if
  // quitting committed nothing.
  store->set_int("Control", 2);
  ASSERT_TRUE(store->has_pending());
  m->yes();
  EXPECT_TRUE(world.quitting());
  EXPECT_TRUE(platform.quit_requested());
  EXPECT_TRUE(handler_ran);
  EXPECT_FALSE(store->has_pending()) << "the store is committed on quit";
}

// The back button is tried offline, then online. Each three-second wait outlasts the facade's two
// seconds, so a late ad call, level change or scene load would show up in the checks.
TEST_F(Menu, SettingsFlowSwapsTheBannerAndTheBackButtonOnlyAsksForAnAd) {
  MainMenu* m = open_menu();
  ads_service->clear_calls();
  m->OnExitSettingButton();
  EXPECT_EQ(ads_service->calls(), (std::vector<std::string>{"hide 2", "show 3"}));
  platform.set_network_override(false);
  m->OnExitSettingBackButton();
  advance(3);
  EXPECT_EQ(ads_service->calls().size(), 2u) << "offline: no interstitial, banners not restored";
  platform.set_network_override(true);
  m->OnExitSettingBackButton();
  advance(3);
  EXPECT_EQ(ads_service->calls(), (std::vector<std::string>{"hide 2", "show 3", "interstitial"}));
  EXPECT_EQ(MainMenu::Levelno, 0);
  EXPECT_EQ(gameplay_loads, 0);
}

// The accepted addresses must arrive unchanged and in order; other schemes and the empty string
// must leave no entry.
TEST_F(Menu, LinksOpenOnlyWebAddresses) {
  MainMenu* m = open_menu();
  for (const char* url : {"https://citydrive.example.com/more", "http://example.com", "file:///etc/passwd",
                          "javascript:alert(1)", "", "market://details?id=x"})
    m->OpenURL(url);
  EXPECT_EQ(platform.opened_urls(),
            (std::vector<std::string>{"https://citydrive.example.com/more", "http://example.com"}));
}

// Members are looked up here by string, so the odd spellings are part of the interface: a handler
// or sequence registered under another name fails this test. Setting through the type information
// must reach the real static, and the argument kinds must match what the buttons pass, an integer
// level or a string address.
TEST_F(Menu, LevelnoIsAStaticTheConsoleCanReach) {
  const engine::TypeInfo* type = engine::TypeRegistry::get().find("MainMenu");
  ASSERT_NE(type, nullptr);
  const engine::StaticInfo* s = type->static_field("Levelno");
  ASSERT_NE(s, nullptr);
  s->set(engine::Value(7));
  EXPECT_EQ(MainMenu::Levelno, 7);
  for (const char* h : {"levelfuntion", "modefunction", "Streeingctrl", "Buttonctrl", "btntitle", "No", "yes",
                        "OnExitSettingButton", "OnExitSettingBackButton", "OpenURL"})
    EXPECT_NE(type->handler(h), nullptr) << h;
  EXPECT_EQ(type->handler("levelfuntion")->argument, engine::Kind::integer);
  EXPECT_EQ(type->handler("OpenURL")->argument, engine::Kind::string);
  EXPECT_NE(type->sequence("Lodingcll1"), nullptr);
  EXPECT_NE(type->sequence("modecll"), nullptr);
}

}  // namespace
