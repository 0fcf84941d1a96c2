/*
 * Boots a small world from scene 0, then fills it when play() loads scene 1, whose builder creates
 * the objects and wires them into the director's fields by reflection. The builder reads
 * `initial`, so a test fills that before play(), and it files objects by name in `objects`, where
 * the lookup helpers find them. Probes append to one shared log while `recording` is on, and
 * switched() cuts time windows out of that log. The game keeps its state in statics that outlive a
 * world, so both SetUp and TearDown reset them.
 */
#pragma once
// A code-built gameplay scene for the level director: one flat object per reference of
// `gamemanager` (named after the field, list entries with their index: "player2", "levels5"),
// four cars with a body, a driving component and a `gameplay` script, the countdowns on their
// level roots, a car camera rig on `vehcamera`, and the ad facade on a boot scene. A probe on
// every object records each switch on or off with the frame it happened in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "adservice/ad_service.h"
#include "engine/bodies/rigidbody.h"
#include "engine/components/animation.h"
#include "engine/components/camera.h"
#include "engine/components/ui.h"
#include "engine/platform/headless_platform.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/ads_wrapper.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_settings.h"

namespace director_test {

struct Switch {
  std::string what;  // "+name" or "-name"
  std::int64_t frame;
  double scaled;  // scaled time of that frame
};

// A static inside an inline function gives the whole program one log, which probes reach without a
// pointer to the fixture.
inline std::vector<Switch>& switches() {
  static std::vector<Switch> log;
  return log;
}
// Gates the log: play() turns it on after the scene is built, and TearDown turns it off before the
// world is destroyed.
inline bool recording = false;

class SwitchProbe : public engine::Component {
 public:
  void on_enable() override { note('+'); }
  void on_disable() override { note('-'); }

 private:
  void note(char sign) {
    if (!recording) return;
    engine::World& w = object().world();
    switches().push_back({sign + object().name(), w.time().frame, w.time().scaled});
  }
};

// Marks the city template, so its spawned copy can be found.
class CityMark : public engine::Component {};
inline const engine::Registration<CityMark> city_mark_type("DirectorTestCityMark", [](auto&) {});

// Records the banner and interstitial calls in order as plain strings, so a test can compare or
// search them.
class AdLog : public adservice::AdService {
 public:
  std::vector<std::string> calls;
  void show_banner(int slot) override { calls.push_back("show " + std::to_string(slot)); }
  void hide_banner(int slot) override { calls.push_back("hide " + std::to_string(slot)); }
  void hide_all_banners() override { calls.push_back("hide-all"); }
  void show_interstitial() override { calls.push_back("interstitial"); }
  // Neither rewarded call runs a callback or leaves an entry in `calls`, so a reward flow started
  // in a test gets no answer from here.
  void show_rewarded_video(adservice::Callback, adservice::Callback) override {}
  void show_rewarded_video_with_loading(adservice::Callback, adservice::Callback) override {}
};

class DirectorWorld : public ::testing::Test {
 public:
  // Per-object own active flag at scene start; objects not named start active.
  std::map<std::string, bool> initial;
  // Read while SetUp loads the boot scene, so a test that wants no facade must clear it before
  // this SetUp runs.
  bool with_facade = true;
  // Goes up each time the scene's builder runs, so play() adds one and a restart of the level adds
  // another.
  int gameplay_loads = 0;
  int mainmenu_loads = 0;

  void SetUp() override {
    auto ads = std::make_unique<AdLog>();
    // The raw pointer is taken before ownership moves to the ad service. It is good until TearDown
    // installs null in its place.
    ad_log = ads.get();
    adservice::install(std::move(ads));
    Quorvel::Advertisement::AdsWrapper::instance = nullptr;
    Quorvel::Advertisement::AdsWrapper::m_applicationIsQuitting = false;
    gamemanager::inst = nullptr;
    gamemanager::carrnum = 0;
    gameplay::instances = nullptr;
    MainMenu::Levelno = 0;
    vehicle::settings() = vehicle::Settings{};
    switches().clear();
    recording = false;
    prefs = engine::PrefsStore::open_in_memory();
    world.set_prefs(prefs.get());
    world.set_platform(&platform);
    platform.set_network_override(false);
    // The positions matter: 0 is the boot scene loaded below, 1 is the scene play() loads, and 2
    // is the menu.
    world.set_build_order({{"Boot", "",
                            [this](engine::World& w) {
                              if (with_facade) w.create_object("Ads")->add<Quorvel::Advertisement::AdsWrapper>();
                            }},
                           {"Gameplay", "",
                            [this](engine::World& w) {
                              ++gameplay_loads;
                              build_gameplay(w);
                            }},
                           {"Mainmenu", "", [this](engine::World& w) {
                              ++mainmenu_loads;
                              w.create_object("Menu");
                            }}});
    world.load_now(0);
    world.frame(1.0 / 60);
    // Raised after the boot frame, since the resets above lower it. TearDown lowers it again for
    // the next test.
    if (!with_facade) Quorvel::Advertisement::AdsWrapper::m_applicationIsQuitting = true;
  }
  void TearDown() override {
    recording = false;
    adservice::install(nullptr);
    vehicle::settings() = vehicle::Settings{};
    MainMenu::Levelno = 0;
    gamemanager::carrnum = 0;
    gamemanager::inst = nullptr;
    gameplay::instances = nullptr;
    Quorvel::Advertisement::AdsWrapper::m_applicationIsQuitting = false;
  }

  // Loads the gameplay scene for `level` with `car` and runs its first frame (the start steps).
  void play(int level, int car) {
    // Both statics are set before the load, so the scene's start steps already find the chosen
    // level and car.
    MainMenu::Levelno = level;
    gamemanager::carrnum = car;
    recording = false;  // the scene being replaced switches off too
    world.load_now(1);
    // Entries from an earlier play() go, and recording starts after the load, so the log opens
    // with the first frame's switches and holds none from the building.
    switches().clear();
    recording = true;
    // Taken before the first frame runs. switched() and until_scaled() measure from this moment,
    // not from the world's creation.
    start_frame = world.time().frame;
    start_scaled = world.time().scaled;
    world.frame(1.0 / 60);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
  }
  // Frames until `seconds` of scaled time have passed since the scene's first frame began.
  void until_scaled(double seconds) {
    while (world.time().scaled - start_scaled + 1e-9 < seconds) world.frame(1.0 / 60);
  }
  // Waits on the real clock, so the wait is the same length whatever the time scale is.
  void advance_real(double seconds) {
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) world.frame(1.0 / 60);
  }

  // An unknown name is reported as a test failure and gives null. The helpers below dereference
  // the result at once, so they need names that the scene has made.
  engine::GameObject* obj(const std::string& name) const {
    auto it = objects.find(name);
    EXPECT_NE(it, objects.end()) << name;
    return it == objects.end() ? nullptr : it->second;
  }
  // Reads the object's own flag and ignores its parents. The builder makes these objects without a
  // parent.
  bool on(const std::string& name) const { return obj(name)->active_self(); }
  gamemanager& director() const { return *gamemanager::inst.get(); }
  vehicle::Car& car(int c) const { return *obj("player" + std::to_string(c))->get<vehicle::Car>(); }
  engine::Rigidbody& body(int c) const { return *obj("player" + std::to_string(c))->get<engine::Rigidbody>(); }
  vehicle::CarCamera& rig() const { return *obj("vehcamera")->get<vehicle::CarCamera>(); }
  // Whether `name` stands on `marker` (the cars settle on the ground, so height is not compared).
  ::testing::AssertionResult on_marker(const std::string& name, const std::string& marker) const {
    // Objects are spaced 3 units apart in x when built, so a tolerance of 0.05 allows for settling
    // without mistaking one marker for its neighbour.
    engine::Vec3 a = obj(name)->position(), b = obj(marker)->position();
    if (std::abs(a.x - b.x) < 0.05f && std::abs(a.z - b.z) < 0.05f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " at " << engine::Value(a).to_string() << ", " << marker << " at "
                                         << engine::Value(b).to_string();
  }

  // The switches of the frames that began at or after `from` scaled seconds and before `to`.
  std::vector<std::string> switched(double from, double to) const {
    std::vector<std::string> out;
    for (const Switch& s : switches()) {
      double t = s.scaled - start_scaled;
      // The window is half open: with 5 and 10, a switch at 5 s is in and one at 10 s is out, so
      // windows laid end to end share no entry. The slack on both bounds counts a time a hair
      // under 5 as 5.
      if (t + 1e-9 >= from && t + 1e-9 < to) out.push_back(s.what);
    }
    return out;
  }

  engine::World world;
  engine::HeadlessPlatform platform;
  std::unique_ptr<engine::PrefsStore> prefs;
  AdLog* ad_log = nullptr;
  // Plain pointers into the current scene, owned by the world. They are replaced whenever the
  // gameplay scene is built.
  std::map<std::string, engine::GameObject*> objects;
  std::int64_t start_frame = 0;
  double start_scaled = 0;

 private:
  engine::GameObject* make(engine::World& w, const std::string& name) {
    engine::GameObject* o = w.create_object(name);
    auto it = initial.find(name);
    o->set_active(it == initial.end() ? true : it->second);
    // The city carries the mark in place of a probe, so its switching does not appear in the log.
    if (name == "city")
      o->add<CityMark>();
    else
      o->add<SwitchProbe>();
    // Filed before the position is worked out, so the count includes this object: the first stands
    // at x = 3, the second at x = 6. A repeated name would replace the entry and leave the count
    // as it was.
    objects[name] = o;
    // Markers and cars each stand somewhere of their own.
    o->set_position({static_cast<float>(objects.size()) * 3.0f, 0.5f, 7.0f});
    return o;
  }

  void build_gameplay(engine::World& w) {
    // The old pointers belong to the scene being replaced, and the spacing in make() counts from
    // an empty map.
    objects.clear();
    engine::GameObject* ground = w.create_object("Ground");
    // A box 1 unit high centred at -0.5 has its top at y = 0, half a unit below where make() puts
    // things. Ground and Director bypass make(), so they have no probe and obj() does not find
    // them.
    ground->local().position = {0, -0.5f, 0};
    ground->add<engine::BoxCollider>()->size = {2000, 1, 2000};
    engine::GameObject* holder = w.create_object("Director");
    auto* g = holder->add<gamemanager>();
    const engine::TypeInfo& type = engine::type_of<gamemanager>();
    // Gives the length of a list field by its name. Anything not named here gets 4 entries, which
    // is also what the car loop below counts on for the players.
    auto sizes = [](const std::string& field) -> int {
      if (field == "cutscene") return 2;
      if (field == "levels") return 8;
      if (field == "checkpointTemplates" || field == "checkpointTemplates1") return 1;
      return 4;
    };
    // Walks the director's registered fields, so a new object or list field gets its objects
    // without a change here. A component field is always given a Canvas, and list entries are
    // always objects. Fields of other kinds keep their defaults.
    for (const engine::FieldInfo& f : type.fields) {
      if (f.kind == engine::Kind::object) {
        f.set(*g, engine::Value(engine::ObjectHandle{make(w, f.name)->id()}));
      } else if (f.kind == engine::Kind::component) {  // canvas1
        engine::GameObject* o = make(w, f.name);
        f.set(*g, engine::Value(engine::ComponentHandle{o->add<engine::Canvas>()->id()}));
      } else if (f.kind == engine::Kind::list) {
        engine::ValueList items;
        for (int i = 0; i < sizes(f.name); ++i)
          items.push_back(engine::Value(engine::ObjectHandle{make(w, f.name + std::to_string(i))->id()}));
        f.set(*g, engine::Value(items));
      }
    }
    // The exception to `initial`: make() switches an unlisted object on, but the city stays off
    // unless a test asks for it. Here and below, operator[] relies on the field loop having made
    // the name, since a missing one would yield null.
    objects["city"]->set_active(initial.count("city") ? initial["city"] : false);
    auto* cam = objects["vehcamera"];
    cam->add<engine::Camera>();
    cam->add<vehicle::CarCamera>();
    objects["controllon"]->add<engine::Camera>();  // the walker's view
    // Added disabled, like the countdowns below, so it does not run until something enables it.
    objects["animup"]->add<engine::Animation>()->set_enabled(false);
    objects["lvl5"]->add<timesecond2>()->set_enabled(false);
    objects["lvl7"]->add<timesecond2>()->set_enabled(false);
    objects["lvl8"]->add<policetarget>()->set_enabled(false);
    // Made once ahead of the loop, because all four car scripts point at the same objects.
    for (const char* shared : {"finishsound", "compnl", "compnl1", "car_pickdrop"}) make(w, shared);
    for (int c = 0; c < 4; ++c) {
      engine::GameObject* car = objects["player" + std::to_string(c)];
      car->add<engine::Rigidbody>()->mass = 1200;
      car->add<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.2f};
      car->add<vehicle::Car>()->set_enabled(false);
      auto* script = car->add<gameplay>();
      script->EnteringRing = make(w, "ring" + std::to_string(c));
      script->finishsound = objects["finishsound"];
      script->compnl = objects["compnl"];
      script->compnl1 = objects["compnl1"];
      script->pickdrop = objects["car_pickdrop"];
      for (int e = 0; e < 4; ++e) {
        // The first car to need an entry makes it, unless a director field already did, and the
        // later cars reuse it. Making it again would leave the earlier object in the scene with no
        // way to find it by name.
        script->neweffect.push_back(objects.count("neweffect" + std::to_string(e))
                                        ? objects["neweffect" + std::to_string(e)]
                                        : make(w, "neweffect" + std::to_string(e)));
        script->PlayerExitPos.push_back(objects.count("exitpos" + std::to_string(e))
                                            ? objects["exitpos" + std::to_string(e)]
                                            : make(w, "exitpos" + std::to_string(e)));
      }
    }
  }
};

}  // namespace director_test
