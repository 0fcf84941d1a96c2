// The soak tools: what the monkey may tap, its repeatable runs and relaunches, the windows'
// growth check, the store's audit and the physics world's live counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/monkey.h"
#include "app/soak_sample.h"
#include "app/store_audit.h"
#include "app/tap_target.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "fixture.h"

namespace {

using apptest::make_host;
using apptest::run;

TEST(Soak, TheMonkeyTapsExactlyWhatPressAccepts) {
  auto host = make_host();
  ASSERT_TRUE(host->boot());
  std::set<std::string> tappable;
  for (engine::GameObject* o : app::tappable_objects(host->world())) tappable.insert(o->path());
  EXPECT_EQ(tappable, (std::set<std::string>{"/Canvas/Play", "/Canvas/Go"}));
  // Every button of the scene, pressed by the console on a fresh host: the ones it accepts are
  // the ones listed.
  for (const char* path : {"/Canvas/Play", "/Canvas/Go", "/Canvas/Locked", "/Canvas/Covered", "/Canvas/Off"}) {
    auto fresh = make_host();
    const int status = run(*fresh, std::string("boot\npress ") + path + "\n").status;
    EXPECT_EQ(status == 0, tappable.count(path) == 1) << path;
  }
}

// The report without its wall-clock figures.
std::string repeatable_part(const app::MonkeyReport& r) {
  std::ostringstream s;
  s << r.frames << " " << r.taps << " " << r.taps_anywhere << " " << r.drives << " " << r.walks << " "
    << r.net_changes << " " << r.level_jumps << " " << r.restarts << " " << r.scene_loads << " " << r.relaunches;
  for (const auto& [scene, n] : r.scenes_loaded) s << " " << scene << "=" << n;
  for (const app::SoakSample& x : r.samples)
    s << " [" << x.game_seconds << " " << x.scene << " " << x.objects << " " << x.sequences << "]";
  return s.str();
}

app::MonkeyReport play(std::uint64_t seed, double seconds) {
  auto host = make_host();
  EXPECT_TRUE(host->boot());
  app::Monkey monkey(*host, seed);
  std::ostringstream progress;
  return monkey.run(seconds, [&] { host->step(); return true; }, progress);
}

TEST(Soak, AMonkeyRunRepeatsFromItsSeed) {
  const app::MonkeyReport a = play(11, 300), b = play(11, 300), c = play(12, 300);
  EXPECT_EQ(repeatable_part(a), repeatable_part(b));
  EXPECT_NE(repeatable_part(a), repeatable_part(c));
  EXPECT_GT(a.taps, 0);
  EXPECT_GT(a.taps + a.taps_anywhere, 50) << repeatable_part(a);
  EXPECT_GT(a.scenes_loaded.at("Play"), 0) << "the Go button and the level jumps load the second scene";
  EXPECT_GE(a.samples.size(), 5u);
  EXPECT_TRUE(a.ok());
}

TEST(Soak, AQuitIsARelaunchOnAFreshWorld) {
  auto host = make_host();
  // The menu with one more button, which quits the game.
  host->world().set_build_order({{"Menu", "", [](engine::World& w) {
                                    apptest::build_menu(w);
                                    engine::GameObject* quit = apptest::ui_box(w, "Quit", w.find_path("/Canvas"), -400, 250);
                                    engine::GameObject* stage = w.find_path("/Stage");
                                    quit->get<engine::Button>()->onClick.bindings.push_back(
                                        {engine::ObjectHandle{stage->id()},
                                         engine::ComponentHandle{stage->get<apptest::Gadget>()->id()}, "finish", {}});
                                  }},
                                 {"Play", "", apptest::build_play}});
  ASSERT_TRUE(host->boot());
  apptest::Gadget::Levelno = 5;  // as at launch, for the relaunch to put back
  app::Monkey monkey(*host, 3);
  apptest::Gadget::Levelno = 77;
  std::ostringstream progress;
  // As the console runs frames: none once the game has quit.
  const app::MonkeyReport r = monkey.run(600, [&] { return !host->quitting() && (host->step(), true); }, progress);
  EXPECT_GT(r.relaunches, 0);
  // The whole run is played: a tap that quits is followed by the relaunch, not by the end.
  EXPECT_GE(r.game_seconds, 600);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(host->quitting());
  EXPECT_FALSE(host->platform().quit_requested());
  // The statics are back at their launch values, as in a new process.
  EXPECT_EQ(apptest::Gadget::Levelno, 5);
  apptest::Gadget::Levelno = 1;
}

TEST(Soak, ARunCutShortIsAFailure) {
  auto host = make_host();
  ASSERT_TRUE(host->boot());
  app::Monkey monkey(*host, 5);
  std::ostringstream progress, report;
  int frames = 0;
  // Frames stop coming after 20 game seconds of the 300 asked for.
  const app::MonkeyReport r = monkey.run(300, [&] { return ++frames <= 1200 && (host->step(), true); }, progress);
  EXPECT_LT(r.game_seconds, 300);
  EXPECT_FALSE(r.ok());
  app::print_report(r, report);
  EXPECT_NE(report.str().find("of the 300 s asked for"), std::string::npos) << report.str();
}

app::SoakSample sample(std::string scene, std::size_t objects, double rss = 100) {
  app::SoakSample s;
  s.scene = std::move(scene);
  s.objects = objects;
  s.rss_mb = rss;
  return s;
}

const app::WindowGrowth* find(const std::vector<app::WindowGrowth>& g, const std::string& measure) {
  auto it = std::find_if(g.begin(), g.end(), [&](const app::WindowGrowth& x) { return x.measure == measure; });
  return it == g.end() ? nullptr : &*it;
}

TEST(Soak, WindowsCompareTheFirstQuarterWithTheLast) {
  struct Case {
    const char* name;
    std::vector<app::SoakSample> samples;
    const char* measure;
    bool present, ok;
    double first, last;
  };
  std::vector<app::SoakSample> growing, flat, mixed, leaking;
  for (int i = 0; i < 40; ++i) {
    growing.push_back(sample("City", 1000 + 10 * i));
    flat.push_back(sample("City", 1000 + (i % 3)));
    // The menu only early on, the city throughout: the menu is left out.
    mixed.push_back(sample(i < 8 ? "Menu" : "City", i < 8 ? 50 : 1000));
    leaking.push_back(sample("City", 1000, 100 + 2.0 * i));
  }
  const Case cases[] = {
      {"a count that climbs", growing, "objects in City", true, false, 1090, 1390},
      {"a count that wobbles", flat, "objects in City", true, true, 1002, 1002},
      {"a scene of one window only", mixed, "objects in Menu", false, true, 0, 0},
      {"the scene of both", mixed, "objects in City", true, true, 1000, 1000},
      {"memory that climbs", leaking, "resident MB", true, !app::memory_judged(), 118, 178},
  };
  for (const Case& c : cases) {
    const auto g = app::compare_windows(c.samples);
    const app::WindowGrowth* m = find(g, c.measure);
    ASSERT_EQ(m != nullptr, c.present) << c.name;
    if (!m) continue;
    EXPECT_EQ(m->ok, c.ok) << c.name;
    EXPECT_DOUBLE_EQ(m->first, c.first) << c.name;
    EXPECT_DOUBLE_EQ(m->last, c.last) << c.name;
  }
}

// A scene met again after a root kept across loads was made (the ad service's view, made with the
// first banner) holds the same objects of its own; the kept ones are judged over the whole run,
// so one made once is no growth and one made on every load is.
TEST(Soak, ObjectsKeptAcrossScenesAreCountedApartFromTheScenes) {
  struct Case {
    const char* name;
    bool kept_on_every_load;
    bool kept_ok;
  };
  for (const Case& c : {Case{"a view made once", false, true}, Case{"a view made on every load", true, false}}) {
    auto host = make_host();
    ASSERT_TRUE(host->boot());
    engine::World& w = host->world();
    // The menu at launch, then the view, the second scene for a while and the menu again in the
    // last quarter.
    std::vector<app::SoakSample> samples{app::take_sample(*host)};
    for (int load = 1; load <= 16; ++load) {
      if (load == 1 || c.kept_on_every_load) {
        engine::GameObject* view = w.create_object("HouseAds");
        for (int i = 0; i < 35; ++i) w.create_object("Slot", view);
        w.mark_persistent(view);
      }
      ASSERT_TRUE(w.request_load(load >= 12 && load % 2 == 0 ? "Menu" : "Play"));
      host->step();
      host->step();
      samples.push_back(app::take_sample(*host));
    }
    ASSERT_EQ(samples.back().scene, "Menu");
    EXPECT_EQ(samples.front().kept_objects, 0u) << c.name;
    EXPECT_GE(samples.back().kept_objects, 36u) << c.name;
    EXPECT_EQ(samples.back().objects, samples.front().objects) << c.name << ": the menu's own objects";
    const auto g = app::compare_windows(samples);
    for (const char* measure : {"objects in Menu", "objects in Play"}) {
      const app::WindowGrowth* m = find(g, measure);
      ASSERT_NE(m, nullptr) << c.name << ": " << measure;
      EXPECT_TRUE(m->ok) << c.name << ": " << measure << " " << m->first << " -> " << m->last;
    }
    const app::WindowGrowth* kept = find(g, "kept objects");
    ASSERT_NE(kept, nullptr) << c.name;
    EXPECT_EQ(kept->ok, c.kept_ok) << c.name << ": " << kept->first << " -> " << kept->last;
  }
}

TEST(Soak, TheStoreAuditReadsTheFileBackAndCatchesDamage) {
  apptest::TempDir dir;
  const auto file = dir.path / engine::prefs_file_name;
  {
    auto store = engine::PrefsStore::open(file);
    store->set_int("TotalScore", -100);
    store->set_float("Music", 0.25f);
    store->set_string("PlayerName", "Ada");
    const app::StoreAudit audit = app::audit_store(*store);
    EXPECT_TRUE(audit.ok()) << audit.problem;
    EXPECT_EQ(audit.keys, 3u);
    EXPECT_FALSE(store->has_pending());
  }
  {
    auto store = engine::PrefsStore::open(file);
    ASSERT_EQ(store->get_int("TotalScore"), -100);
    ASSERT_TRUE(store->save());
    // The file overwritten behind the game's back: its pages no longer hold what the game holds.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << std::string(4096 * 2, 'x');
    f.close();
    EXPECT_FALSE(app::audit_store(*store).ok());
  }
  auto in_memory = engine::PrefsStore::open_in_memory();
  EXPECT_FALSE(app::audit_store(*in_memory).ok()) << "a store in memory has no file to vouch for";
}

TEST(Soak, PhysicsCountsFollowWhatLives) {
  engine::physics::PhysicsWorld w;
  engine::physics::BodyDesc d;
  d.mass = 1;
  const auto a = w.create_body(d), b = w.create_body(d), c = w.create_body(d);
  w.add_box(a, {});
  w.add_box(b, {});
  w.create_vehicle(c);
  w.destroy_body(b);
  const auto n = w.counts();
  EXPECT_EQ(n.bodies, 2u);
  EXPECT_EQ(n.colliders, 1u);
  EXPECT_EQ(n.vehicles, 1u);
  EXPECT_EQ(n.bullet_objects, 2u);
  // A freed slot taken again counts once.
  w.create_body(d);
  EXPECT_EQ(w.counts().bodies, 3u);
}

}  // namespace
