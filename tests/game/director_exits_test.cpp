// The level director's pause, restart and level exits: each button's immediate effect, the
// interstitial (at once offline, two real seconds online) and its continuation's steps.
#include <algorithm>

#include "director_world.h"

namespace {

using namespace director_test;

// Each test first plays a level past its intro and empties both logs, so what it then reads from
// switches() and ad_log comes from the button under test.
class DirectorExits : public DirectorWorld {
 protected:
  // Plays `level` with `car` to the end of its intro.
  void playing(int level, int car, double intro_seconds) {
    play(level, car);
    // The extra 0.1 s lets the intro's last step run; stopping exactly on its time could leave
    // that step to land in the emptied log.
    until_scaled(intro_seconds + 0.1);
    ad_log->calls.clear();
    switches().clear();
  }
  // Runs whole frames until the scaled clock has moved on by at least the given seconds. The 1e-9
  // absorbs rounding, so a sum that falls a hair short does not cost an extra frame. The loop
  // needs a running scaled clock to end.
  void scaled_for(double seconds) {
    double until = world.time().scaled + seconds;
    while (world.time().scaled + 1e-9 < until) frames(1);
  }
  // Levels 4 and 6 keep a timesecond2 on lvl5 and lvl7, while the police chase keeps a
  // policetarget on lvl8. The holder must carry one of the two.
  bool countdown_on(const char* holder) const {
    engine::GameObject* o = obj(holder);
    if (auto* t = o->get<timesecond2>()) return t->enabled();
    return o->get<policetarget>()->enabled();
  }
};

TEST_F(DirectorExits, PauseInTheCheckpointRunMutesAtOnceAndStopsTheCountdownAfterTheInterstitial) {
  platform.set_network_override(true);
  initial = {{"Pausepnl", false}};
  playing(4, 0, 4);
  ASSERT_TRUE(countdown_on("lvl5"));
  director().pause();
  EXPECT_EQ(world.master_volume, 0);
  EXPECT_FALSE(on("Pausepnl"));
  // 1.9 s and then 0.15 s put the checks on either side of the two real seconds that the
  // interstitial takes.
  advance_real(1.9);
  EXPECT_FALSE(on("Pausepnl"));
  EXPECT_TRUE(countdown_on("lvl5"));
  advance_real(0.15);
  EXPECT_TRUE(on("Pausepnl"));
  EXPECT_FLOAT_EQ(body(0).drag, 5);
  // Panel and brakes come with the end of the interstitial, but the countdown is stopped by a
  // further scaled wait, so here it still runs.
  EXPECT_TRUE(countdown_on("lvl5"));
  EXPECT_EQ(ad_log->calls, (std::vector<std::string>{"interstitial", "hide 2", "show 3"}));
  scaled_for(0.3);
  EXPECT_FALSE(countdown_on("lvl5"));
  EXPECT_FALSE(on("gametime"));

  ad_log->calls.clear();
  director().resume();
  EXPECT_EQ(world.master_volume, 1);
  EXPECT_FALSE(on("Pausepnl"));
  advance_real(1.9);
  // Sound and panel react to the press itself; the brakes and the countdown stay as pause left
  // them until the interstitial is over.
  EXPECT_FLOAT_EQ(body(0).drag, 5);
  EXPECT_FALSE(countdown_on("lvl5"));
  advance_real(0.15);
  EXPECT_FLOAT_EQ(body(0).drag, 0.01f);
  EXPECT_TRUE(countdown_on("lvl5"));
  EXPECT_TRUE(on("gametime"));
  EXPECT_EQ(ad_log->calls, (std::vector<std::string>{"interstitial", "hide 3", "show 2"}));
  // The scaled clock kept running during the pause: the car is held by its drag and the countdown
  // by disabling its component, not by the time scale.
  EXPECT_EQ(world.time().scale, 1.0);
}

struct PauseCase {
  const char* what;
  int level, car;
  // The time of the intro's last step in scaled seconds, which playing() exceeds by 0.1.
  double intro;
  std::vector<std::string> stopped;  // switched off 0.3 s after the panel, and back on by resume
  const char* countdown;             // disabled by the stop, or null
};

TEST_F(DirectorExits, TheLevelStopAndRestartSwitchOnlyTheLevelsOwnObjects) {
  const PauseCase cases[] = {
      {"pick-up: only the panel and the brakes", 3, 0, 17, {}, nullptr},
      {"race: the opponent", 1, 0, 36, {"-aicarracing"}, nullptr},
      {"narrow road: its countdown", 6, 1, 3, {"-gametime"}, "lvl7"},
      {"police chase with car 2", 7, 2, 21, {"-mappolice2", "-caraiipolice", "-gametime"}, "lvl8"},
  };
  for (const PauseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The panel starts hidden so that showing it is a real change; switching an object to the
    // state it already has leaves no log entry.
    initial = {{"Pausepnl", false}};
    playing(c.level, c.car, c.intro);
    director().pause();  // offline: the continuation runs at once
    EXPECT_FLOAT_EQ(body(c.car).drag, 5);
    scaled_for(0.35);
    std::vector<std::string> expected = {"+Pausepnl"};
    expected.insert(expected.end(), c.stopped.begin(), c.stopped.end());
    EXPECT_EQ(switched(0, 1e9), expected);
    // Disabling a component leaves no entry in the switch log, so the countdown needs its own
    // check.
    if (c.countdown) {
      EXPECT_FALSE(countdown_on(c.countdown));
    }

    switches().clear();
    director().resume();
    EXPECT_FLOAT_EQ(body(c.car).drag, 0.01f);
    expected = {"-Pausepnl"};
    // Resume restores the same objects in the same order, so only the sign changes: "-mappolice2"
    // becomes "+mappolice2". No wait precedes the check, because offline the whole of resume runs
    // inside the call.
    for (const std::string& s : c.stopped) expected.push_back("+" + s.substr(1));
    EXPECT_EQ(switched(0, 1e9), expected);
    if (c.countdown) {
      EXPECT_TRUE(countdown_on(c.countdown));
    }
  }
}

TEST_F(DirectorExits, NextAfterTheDestructionDrivesOnFromTheRoadMarker) {
  // Each object starts in the state opposite to the one expected after next(), otherwise the
  // checks below could pass without it doing anything.
  initial = {{"cubefin", false}, {"cubedriving1", false}, {"cubedrriving2", false}, {"cubetag", false},
             {"compnl", true},   {"neweffect1", true},    {"finishsound", true}};
  playing(5, 1, 5);
  vehicle::settings().behaviour_preset = 1;
  vehicle::settings().behaviour_override = true;
  director().next();
  EXPECT_EQ(MainMenu::Levelno, 5);
  EXPECT_TRUE(on_marker("player1", "pospp"));
  EXPECT_EQ(car(1).maxspeed, 90);
  EXPECT_FLOAT_EQ(body(1).drag, 0.01f);
  EXPECT_FALSE(body(1).kinematic);
  for (const char* zone : {"cubefin", "cubedriving1", "cubedrriving2", "cubetag"}) EXPECT_TRUE(on(zone)) << zone;
  for (const char* gone : {"compnl", "neweffect1", "finishsound", "Driftscript", "totalscrose1"})
    EXPECT_FALSE(on(gone)) << gone;
  EXPECT_EQ(vehicle::settings().behaviour_preset, 0);
  EXPECT_FALSE(vehicle::settings().behaviour_override);
  // The intro of level 5 has already switched this on, so it is put out by hand to show that the
  // delayed step of next() lights it again.
  obj("musicopenword")->set_active(false);
  scaled_for(0.55);
  EXPECT_TRUE(on("musicopenword"));
  EXPECT_TRUE(on("pnllracingg"));
  EXPECT_FALSE(on("pnllracingg1"));
  EXPECT_FLOAT_EQ(rig().distance, 6.5f);
  EXPECT_EQ(ad_log->calls, (std::vector<std::string>{"hide 3", "show 2"}));
}

TEST_F(DirectorExits, NextOneParksOnTheFreeRoamMarkerThenReleasesTheBrakes) {
  playing(3, 0, 17);
  director().next1();
  // The work comes in two stages: by 0.55 s the car is parked with drag 5, and by 1.55 s the
  // brakes are off and the play button is back.
  scaled_for(0.55);
  EXPECT_TRUE(on_marker("player0", "posppf"));
  EXPECT_FLOAT_EQ(body(0).drag, 5);
  EXPECT_FALSE(on("levels3"));
  EXPECT_FALSE(on("failpnl"));
  scaled_for(1.0);
  EXPECT_FLOAT_EQ(body(0).drag, 0.01f);
  EXPECT_TRUE(on("playbtn"));
  EXPECT_TRUE(on("cubetag"));
}

TEST_F(DirectorExits, GoToHomeWithCarTwoParksItAndPutsThePlayerOnFoot) {
  initial = {
      {"personcontrol", false}, {"controllon", false}, {"ring2", false}, {"player0", false}, {"pickdrop2", true}};
  playing(4, 2, 4);
  director().gotohome();
  EXPECT_TRUE(on("ring0"));
  scaled_for(0.55);
  EXPECT_TRUE(on_marker("player2", "allplayerpos12"));
  EXPECT_FLOAT_EQ(body(2).drag, 50);
  EXPECT_FALSE(car(2).enabled());
  EXPECT_TRUE(on("ring2"));
  // Car 0 was hidden at the start and is not the chosen car, yet going home shows it and stands it
  // on its own marker.
  EXPECT_TRUE(on("player0"));
  EXPECT_TRUE(on_marker("player0", "redcar"));
  EXPECT_TRUE(on("personcontrol"));
  EXPECT_TRUE(on("controllon"));
  EXPECT_FALSE(on("vehcamera"));
  EXPECT_FALSE(on("vehcanver"));
  EXPECT_TRUE(on_marker("chc", "poo"));
  EXPECT_TRUE(obj("canvas1")->get<engine::Canvas>()->enabled());
  EXPECT_FALSE(countdown_on("lvl5"));
  EXPECT_FALSE(on("pickdrop2"));
  EXPECT_TRUE(on("exitbtn"));
}

TEST_F(DirectorExits, GoToHomeInThePoliceChaseShowsThePickUpObjects) {
  initial = {{"car_pickdrop", false}};
  playing(7, 0, 21);
  director().gotohome();
  scaled_for(0.55);
  EXPECT_TRUE(on("car_pickdrop"));
  // The chase intro switches these two off, so going home has to bring them back. In the level 4
  // test above the same button switches pickdrop2 off instead.
  EXPECT_TRUE(on("pickdrop2"));
  EXPECT_TRUE(on("pickdrop3"));
  EXPECT_FALSE(countdown_on("lvl8"));
}

TEST_F(DirectorExits, GettingOutPutsTheWalkerOnTheCarsExitMarker) {
  initial = {{"ring1", false}, {"personcontrol", false}, {"controllon", false}};
  playing(6, 1, 3);
  director().exitbtngame();
  EXPECT_TRUE(on("ring1"));
  EXPECT_FLOAT_EQ(body(1).drag, 50);
  EXPECT_TRUE(on_marker("controllon", "exitpos1"));
  EXPECT_TRUE(on("personcontrol"));
  EXPECT_TRUE(on("controllon"));
  EXPECT_FALSE(on("vehcamera"));
  // The car object stays in the scene; getting out disables just its controller and holds it with
  // drag 50.
  EXPECT_TRUE(on("player1"));
  EXPECT_FALSE(car(1).enabled());
  EXPECT_TRUE(ad_log->calls.empty());
}

TEST_F(DirectorExits, RestartOnlineLoadsTheSceneAgainWithSoundOn) {
  platform.set_network_override(true);
  playing(4, 2, 4);
  // Kept for comparing addresses: the reload has to build a new director, and nothing is read
  // through this pointer afterwards.
  engine::GameObject* old_director = &director().object();
  world.master_volume = 0;
  director().restart();
  advance_real(2.05);
  // The one load so far is the one made by playing(). The reload follows a short scaled wait after
  // the interstitial, within the next 0.15 s.
  EXPECT_EQ(gameplay_loads, 1);
  scaled_for(0.15);
  EXPECT_EQ(gameplay_loads, 2);
  EXPECT_EQ(world.master_volume, 1);
  frames(1);
  // The start steps ran again with the same numbers.
  EXPECT_NE(&director().object(), old_director);
  EXPECT_EQ(MainMenu::Levelno, 4);
  EXPECT_TRUE(on_marker("player2", "pos5"));
}

TEST_F(DirectorExits, HomeLoadsTheMainMenuHalfASecondAfterTheInterstitial) {
  playing(3, 0, 17);
  director().Home();
  // 0.4 s and then 0.6 s in total bracket the half-second wait.
  scaled_for(0.4);
  EXPECT_EQ(mainmenu_loads, 0);
  scaled_for(0.2);
  EXPECT_EQ(mainmenu_loads, 1);
}

// Offline every button does its work in the same call.
TEST_F(DirectorExits, OfflineEveryButtonActsAtOnce) {
  struct Case {
    const char* handler;
    std::function<bool(DirectorExits&)> done;
  };
  // Each check is false before its button is pressed, thanks to the starting states below, and is
  // read without running a frame, so work put off to a later frame would fail it.
  const Case cases[] = {
      {"pause", [](DirectorExits& t) { return t.on("Pausepnl"); }},
      {"resume", [](DirectorExits& t) { return t.body(0).drag < 0.1f; }},
      {"next", [](DirectorExits& t) { return t.on_marker("player0", "pospp"); }},
      {"next1", [](DirectorExits& t) { return !t.on("finishsound"); }},
      {"gotohome", [](DirectorExits& t) { return t.on("ring0") && !t.on("finishsound"); }},
      {"exitbtngame", [](DirectorExits& t) { return t.on("personcontrol") && !t.car(0).enabled(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    initial = {{"Pausepnl", false}, {"finishsound", true}, {"ring0", false}, {"personcontrol", false}};
    playing(3, 0, 17);
    // Gives resume something to release: the intro leaves the drag at 0.01, which would already
    // satisfy its check.
    body(0).set_drag(5);
    const engine::HandlerInfo* h = engine::type_of<gamemanager>().handler(c.handler);
    ASSERT_NE(h, nullptr);
    h->call(director(), engine::Value());
    EXPECT_TRUE(c.done(*this));
    EXPECT_EQ(std::count(ad_log->calls.begin(), ad_log->calls.end(), "interstitial"), 0);
  }
}

TEST_F(DirectorExits, WithoutTheFacadeOnlyTheImmediateEffectsHappen) {
  playing(4, 0, 4);
  Quorvel::Advertisement::AdsWrapper::m_applicationIsQuitting = true;
  // Shown by hand, because without the facade pause() does not bring the panel up and resume()
  // would have nothing to hide.
  obj("Pausepnl")->set_active(true);
  director().pause();
  EXPECT_EQ(world.master_volume, 0);
  scaled_for(0.5);
  EXPECT_FLOAT_EQ(body(0).drag, 0.01f);
  EXPECT_TRUE(countdown_on("lvl5"));
  director().resume();
  EXPECT_EQ(world.master_volume, 1);
  EXPECT_FALSE(on("Pausepnl"));
  switches().clear();
  for (auto handler : {&gamemanager::Home, &gamemanager::restart, &gamemanager::next, &gamemanager::next1,
                       &gamemanager::gotohome, &gamemanager::exitbtngame})
    (director().*handler)();
  // One second outlasts the delayed steps tested above, such as the half second of Home, so a
  // continuation that was merely late would still be caught.
  scaled_for(1.0);
  EXPECT_TRUE(switches().empty());
  EXPECT_EQ(gameplay_loads, 1);
  EXPECT_EQ(mainmenu_loads, 0);
  EXPECT_TRUE(ad_log->calls.empty());
}

}  // namespace
