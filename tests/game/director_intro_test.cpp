// The level director's scene start and level intros in a code-built gameplay scene: which objects
// each step switches, in which order and after which scaled wait, and where the car ends up.
#include "director_world.h"

namespace {

using namespace director_test;
using engine::Vec3;

// A "+" before a name means the object is switched on and a "-" that it is switched off, listed in
// the order the log must show.
struct Step {
  double at;  // scaled seconds after the scene's first frame
  std::vector<std::string> switches;
};

// Steps must be in rising order of time: the last one sets how long the test plays, and each one's
// window ends where the next begins.
struct Intro {
  const char* what;
  int level, car;
  std::vector<Step> steps;
};

// The table lists the switches an intro makes, including those that change nothing.
// start_opposite() derives the starting scene from it and visible() reduces it to the entries the
// log can contain.
class DirectorIntro : public DirectorWorld {
 protected:
  // Every object starts in the state opposite to what the intro first does with it, so each
  // switch of the intro shows; a repeat of the same state (a sound switched off twice) does not.
  void start_opposite(const Intro& intro) {
    initial.clear();
    // emplace keeps the first entry for a name, so the first switch alone decides the starting
    // state. In free roam "+cutscene0" at 0 s makes cutscene0 start off, and "-cutscene0" at 35 s
    // does not overwrite that.
    for (const Step& s : intro.steps)
      for (const std::string& sw : s.switches) initial.emplace(sw.substr(1), sw[0] == '-');
  }
  // Replays the table on its own copy of the starting states and keeps the switches that change
  // something. In free roam cutscenesound starts off, so its "+" at 0 s is kept and the second "+"
  // at 35 s is dropped.
  static std::vector<Step> visible(const Intro& intro, std::map<std::string, bool> state) {
    std::vector<Step> out;
    for (const Step& s : intro.steps) {
      Step v{s.at, {}};
      for (const std::string& sw : s.switches) {
        bool want = sw[0] == '+';
        if (state[sw.substr(1)] != want) v.switches.push_back(sw);
        state[sw.substr(1)] = want;
      }
      // A step is added even when none of its switches show, so that the step times still mark out
      // the windows used for comparison.
      out.push_back(v);
    }
    return out;
  }
};

// Times count from the scene's start and not from the previous step: the race's 17, 23 and 36
// stand for waits of 17, 6 and 13 seconds. Switches that repeat a state are listed too, such as
// the second "-musicopenword" of the pick-up level.
const std::vector<Intro> kIntros = {
    {"free roam",
     0,
     0,
     {{0, {"-musicopenword", "-road1", "+cutscenesound", "-gamesound", "-vehcamera", "-playbtn", "+cutscene0"}},
      {35,
       {"-cutscene0", "-vehcanver", "+personcontrol", "-Driftscript", "+cutscenesound", "-gamesound", "+ring0",
        "+ring1", "+ring2", "+ring3", "+player0", "+player1", "+player2", "+player3"}}}},
    {"race with car 1: car 0 hidden, car 1 untouched until the race",
     1,
     1,
     {{0,
       {"-musicopenword", "-Driftscript", "-gametime", "-levels1", "-road1", "+cutscenesound", "-gamesound",
        "-soundracing", "-vehcamera", "-playbtn", "-player0", "+racecutscene2"}},
      {17, {"-racecutscene2", "+levels1", "+camerrace1"}},
      {23, {"-camerrace1", "+scene1dirft1"}},
      {36,
       {"-scene1dirft1", "+aicarracing", "+player1", "+soundengine", "+men", "-cutscenesound", "-gamesound",
        "+soundracing", "+vehcamera", "+playbtn", "-exitbtn", "-arrowsp"}}}},
    {"race with car 0 keeps the drift script",
     1,
     0,
     {{0,
       {"-musicopenword", "-gametime", "-levels1", "-road1", "+cutscenesound", "-gamesound", "-soundracing",
        "-vehcamera", "-playbtn", "-player0", "+cutscene1"}},
      {17, {"-cutscene1", "+levels1", "+camerrace"}},
      {23, {"-camerrace", "+scene1dirft"}},
      {36,
       {"-scene1dirft", "+aicarracing", "+player0", "+soundengine", "-cutscenesound", "-gamesound", "+soundracing",
        "+vehcamera", "+playbtn", "-exitbtn", "-arrowsp"}}}},
    {"driving ends on the empty car and the engine-start button",
     2,
     0,
     {{0,
       {"-musicopenword", "-Driftscript", "-road1", "+cutscenesound", "-gamesound", "-vehcamera",
        "+drivingcutscenesound", "-drivingsoundgame", "-playbtn", "-player0", "+cutscene30"}},
      {24,
       {"-cutscene30", "-vehcamera", "-levels2", "-player0", "-playbtn", "+camera1", "+startenger", "+letssound",
        "-cutscenesound", "-gamesound", "+playerempty0", "-drivingcutscenesound", "+drivingsoundgame", "-arrowsp"}}}},
    {"pick-up and drop-off",
     3,
     0,
     {{0,
       {"-road4", "-exitbtn", "-vehcamera", "-level4", "-playbtn", "-player0", "-bulidern", "+mp4", "-musicopenword",
        "+pickscene"}},
      {17,
       {"-pickscene", "-arrowsp", "+vehcamera", "+playbtn", "+player0", "-cube1", "-cube2", "+level4", "-mp4",
        "-musicopenword", "+pickdrop"}}}},
    {"checkpoint run with car 2",
     4,
     2,
     {{0, {"-exitbtn", "-playbtn", "-gametime", "+vehcamera", "+player2", "+lvl5", "+pnlchkkk"}},
      {4, {"-pnlchkkk", "-arrowsp", "+gametime", "+playbtn", "+musicopenword"}}}},
    {"destruction",
     5,
     0,
     {{0, {"-exitbtn", "+vehcamera", "+player0", "-playbtn", "+pnldestructionstart"}},
      {3, {"-pnldestructionstart", "+lvl6", "+br1", "+br2"}},
      {5, {"+playbtn", "-arrowsp", "+musicopenword"}}}},
    {"narrow road with car 1",
     6,
     1,
     {{0, {"-exitbtn", "+vehcamera", "+player1", "-playbtn", "+Narrowpnlstart"}},
      {3, {"-Narrowpnlstart", "+lvl7", "+playbtn", "+gametime", "-arrowsp", "+musicopenword"}}}},
    {"police chase with car 3: car 0 hidden, car 3 only in the last step",
     7,
     3,
     {{0,
       {"-pickdrop2", "-pickdrop3", "-pnllracingg", "+pnllracingg1", "+assestpolice", "-road4", "-exitbtn", "-playbtn",
        "-vehcamera", "-player0", "-musicopenword", "-gametime", "+scenepolice3"}},
      {18, {"-scenepolice3", "-arrowsp", "+vehcamera", "+Poilicepnlstart"}},
      {21,
       {"+player3", "-Poilicepnlstart", "+playbtn", "+lvl8", "+gametime", "-assestpolice", "+mappolice3",
        "+caraiipolice", "+poliesound"}}}},
    {"police chase with car 2 hides car 2 itself",
     7,
     2,
     {{0,
       {"-pickdrop2", "-pickdrop3", "-pnllracingg", "+pnllracingg1", "+assestpolice", "-road4", "-exitbtn", "-playbtn",
        "-vehcamera", "-player2", "-musicopenword", "-gametime", "+scenepolice2"}},
      {18, {"-scenepolice2", "-arrowsp", "+vehcamera", "+player2", "+Poilicepnlstart"}},
      {21,
       {"-Poilicepnlstart", "+playbtn", "+lvl8", "+gametime", "-assestpolice", "+mappolice2", "+caraiipolice",
        "+poliesound"}}}},
};

TEST_F(DirectorIntro, EveryStepSwitchesItsObjectsInOrderAfterItsWait) {
  for (const Intro& intro : kIntros) {
    SCOPED_TRACE(intro.what);
    start_opposite(intro);
    play(intro.level, intro.car);
    // Ten seconds beyond the last step give an unexpected late switch time to appear in the log.
    until_scaled(intro.steps.back().at + 10);
    std::vector<Step> expected = visible(intro, initial);
    std::vector<std::string> all;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // The window of a step reaches up to the next step's time, and that of the last step is left
      // open, so a switch that comes early or late is counted under the wrong step and fails the
      // comparison.
      double to = i + 1 < expected.size() ? expected[i + 1].at : 1e9;
      EXPECT_EQ(switched(expected[i].at, to), expected[i].switches) << "step at " << expected[i].at;
      all.insert(all.end(), expected[i].switches.begin(), expected[i].switches.end());
    }
    // Nothing else switched, and each step came in one frame right after its wait.
    EXPECT_EQ(switched(0, 1e9), all);
    for (const Switch& s : switches()) {
      double t = s.scaled - start_scaled;
      double step_at = 0;
      // Finds the latest step that is due at or before this switch. In the race a switch at 17.02
      // s belongs to the step at 17 and passes, while one at 18 s belongs to the same step and
      // fails, being past 17.05.
      for (const Step& step : expected)
        if (step.at <= t + 1e-9) step_at = step.at;
      EXPECT_LT(t, step_at + 0.05) << s.what;
    }
  }
}

TEST_F(DirectorIntro, TheSceneStartPlacesTheChosenCarAndSetsTheBanners) {
  play(3, 2);
  EXPECT_EQ(gamemanager::inst.get(), world.find_first<gamemanager>());
  EXPECT_TRUE(on_marker("player2", "allplayerpos2"));
  EXPECT_EQ(ad_log->calls, (std::vector<std::string>{"hide-all", "show 1", "show 2"}));
  // The city template is spawned once, at its own pose, and stays a template.
  int cities = 0;
  for (engine::Component* c : world.find_all(engine::type_of<CityMark>(), true))
    if (&c->object() != obj("city")) {
      ++cities;
      EXPECT_EQ(c->object().position(), obj("city")->position());
      EXPECT_TRUE(c->object().active_self());
    }
  EXPECT_EQ(cities, 1);
  EXPECT_FALSE(on("city"));
}

TEST_F(DirectorIntro, ALevelOutsideTheIntrosOnlyPlacesTheCar) {
  // One number below the range, the first one above the last intro, which is 7, and one far
  // outside.
  for (int level : {-1, 8, 42}) {
    SCOPED_TRACE(level);
    // Set to something other than 1 so that the scene start's reset of the time scale can be seen.
    world.time().scale = 3;
    play(level, 1);
    // Longer than the longest intro, whose last step is at 36 s, so an intro started by mistake
    // would have shown itself.
    until_scaled(60);
    EXPECT_EQ(world.time().scale, 1.0);
    EXPECT_TRUE(on_marker("player1", "allplayerpos1"));
    EXPECT_EQ(switched(0, 1e9), std::vector<std::string>{});
    EXPECT_FALSE(car(1).enabled());
  }
}

TEST_F(DirectorIntro, TheFirstGameplaySceneDrivesCarZero) {
  // Passes the current static car number unchanged instead of choosing one; the checks below then
  // require it to be 0.
  play(3, gamemanager::carrnum);
  until_scaled(17.1);
  EXPECT_TRUE(on("player0"));
  EXPECT_TRUE(on_marker("player0", "lvl4pos"));
  EXPECT_EQ(car(0).maxspeed, 60);
  EXPECT_TRUE(car(0).enabled());
  EXPECT_EQ(rig().target.get(), &car(0));
  EXPECT_FLOAT_EQ(body(0).drag, 0.01f);
  EXPECT_FLOAT_EQ(rig().distance, 8.08f);
}

// The camera framing goes with the car and not the level: 8.08 and 1.6 for car 0, 6.5 and 1.6 for
// cars 1 and 2, 6.39 and 1.0 for car 3.
struct Hand {
  int level, car;
  double at;
  const char* marker;
  float max_speed;  // 0: not set by the intro
  float distance, height;
};

TEST_F(DirectorIntro, EachLevelHandsTheCarOverOnItsMarker) {
  // Levels 0 and 2 have no row because their intros do not end with a driven car: free roam ends
  // on foot, and the driving level ends on the empty car and its start button.
  const Hand hands[] = {
      {1, 1, 36, "positionlevel", 0, 6.5f, 1.6f}, {3, 2, 17, "lvl4pos", 60, 6.5f, 1.6f},
      {4, 2, 4, "pos5", 70, 6.5f, 1.6f},          {5, 3, 5, "pos6", 60, 6.39f, 1.0f},
      {6, 0, 3, "pos7", 60, 8.08f, 1.6f},         {7, 3, 21, "pos8", 80, 6.39f, 1.0f},
  };
  for (const Hand& h : hands) {
    SCOPED_TRACE(testing::Message() << "level " << h.level << " car " << h.car);
    // Set again for every row, since each handover resets both; without this the later rows would
    // find them already reset and prove nothing.
    vehicle::settings().behaviour_preset = 1;
    vehicle::settings().behaviour_override = true;
    play(h.level, h.car);
    until_scaled(h.at + 0.1);
    EXPECT_TRUE(on("player" + std::to_string(h.car)));
    EXPECT_TRUE(on_marker("player" + std::to_string(h.car), h.marker));
    if (h.max_speed > 0) {
      EXPECT_EQ(car(h.car).maxspeed, h.max_speed);
    }
    EXPECT_FLOAT_EQ(body(h.car).drag, 0.01f);
    EXPECT_TRUE(car(h.car).enabled());
    EXPECT_EQ(rig().target.get(), &car(h.car));
    EXPECT_FLOAT_EQ(rig().distance, h.distance);
    EXPECT_FLOAT_EQ(rig().height, h.height);
    EXPECT_EQ(vehicle::settings().behaviour_preset, 0);
    EXPECT_FALSE(vehicle::settings().behaviour_override);
  }
}

TEST_F(DirectorIntro, TheCheckpointRunHoldsTheCarBrakedBehindItsPanel) {
  play(4, 2);
  // 3.9 s and 4.1 s lie on either side of the panel's four-second wait.
  until_scaled(3.9);
  EXPECT_FLOAT_EQ(body(2).drag, 5);
  EXPECT_TRUE(on("pnlchkkk"));
  EXPECT_FALSE(obj("lvl5")->get<timesecond2>()->enabled());
  until_scaled(4.1);
  EXPECT_FLOAT_EQ(body(2).drag, 0.01f);
  EXPECT_TRUE(obj("lvl5")->get<timesecond2>()->enabled());
  // The component being enabled is not enough; its own running flag must be set as well.
  EXPECT_TRUE(obj("lvl5")->get<timesecond2>()->timerIsRunning);
}

TEST_F(DirectorIntro, TheTimedLevelsStartTheirCountdownsAndThePoliceCarStandsOnItsMarker) {
  play(6, 0);
  until_scaled(3.1);
  EXPECT_TRUE(obj("lvl7")->get<timesecond2>()->enabled());
  // Level 4's countdown has to stay off: each timed level starts the one on its own holder.
  EXPECT_FALSE(obj("lvl5")->get<timesecond2>()->enabled());

  play(7, 1);
  until_scaled(20.9);
  EXPECT_FALSE(obj("lvl8")->get<policetarget>()->enabled());
  until_scaled(21.1);
  EXPECT_TRUE(obj("lvl8")->get<policetarget>()->enabled());
  EXPECT_TRUE(on_marker("caraiipolice", "posai"));
}

TEST_F(DirectorIntro, ACarNumberRaisedDuringAWaitRunsTheNextCarBlockAfterwards) {
  initial = {{"Narrowpnlstart", false}};
  play(6, 0);
  until_scaled(1);
  // Changed in the middle of car 0's three-second wait. That block still finishes for car 0, and
  // the test for car 2 comes after it, so it sees the new number and its block runs as well.
  gamemanager::carrnum = 2;
  until_scaled(3.1);
  // Car 0's block ends (placed on pos7 and framed as car 0) and car 2's block begins at once.
  EXPECT_TRUE(on_marker("player0", "pos7"));
  EXPECT_TRUE(on("Narrowpnlstart"));
  // Car 2's block has its own three-second wait, which starts at about 3 s and ends at about 6 s;
  // the rest is slack for frames.
  until_scaled(6.2);
  EXPECT_TRUE(on_marker("player2", "pos7"));
  EXPECT_FLOAT_EQ(rig().distance, 6.5f);
  std::vector<std::string> panel;
  for (const std::string& s : switched(0, 1e9))
    if (s.find("Narrowpnlstart") != std::string::npos) panel.push_back(s);
  // Two on and off pairs show that exactly two blocks ran, one after the other and not
  // overlapping.
  EXPECT_EQ(panel,
            (std::vector<std::string>{"+Narrowpnlstart", "-Narrowpnlstart", "+Narrowpnlstart", "-Narrowpnlstart"}));
  // The car hookup ran once, before the first block: the camera still follows car 0.
  EXPECT_EQ(rig().target.get(), &car(0));
}

TEST_F(DirectorIntro, TheWaitsFollowTheTimeScale) {
  play(3, 0);
  world.time().scale = 4;
  // The last step is due at 17 scaled seconds, which take 4.25 real seconds at four times the
  // speed. The additional 0.1 s real adds 0.4 s scaled as slack.
  advance_real(17.0 / 4 + 0.1);
  EXPECT_TRUE(on("pickdrop"));
}

}  // namespace
