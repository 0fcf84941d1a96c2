// The director's free-roam offers: the decline ring in its order, the drift start's template
// copies and its missing interstitial, and the car switches' placement.
#include <algorithm>
#include <string>

#include "director_world.h"

namespace {

using namespace director_test;

// Adds two helpers on top of the world fixture: a wait on the scaled clock and a count of spawned
// copies. Both work on whatever scene the last play() loaded.
class DirectorOffers : public DirectorWorld {
 protected:
  // Runs whole frames until the scaled clock has moved on by `seconds`, so it can overshoot by up
  // to one frame. The 1e-9 slack keeps rounding in the summed frame times from adding a frame.
  void scaled_for(double seconds) {
    double until = world.time().scaled + seconds;
    while (world.time().scaled + 1e-9 < until) frames(1);
  }
  // Counts root objects by exact name, the template included, so 2 means the template plus one
  // copy. Objects waiting to be destroyed are left out.
  int copies_of(const std::string& name) const {
    int n = 0;
    for (engine::GameObject* o : world.roots())
      if (o && o->name() == name && !o->destroy_pending()) ++n;
    return n;
  }
};

TEST_F(DirectorOffers, EachDeclineMovesTheRingOnToTheNextOfferAfter30Seconds) {
  struct Case {
    void (gamemanager::*decline)();
    const char *hidden, *shown;
  } ring[] = {{&gamemanager::ignorepick, "pnlpickoff", "pnldrivingon"},
              {&gamemanager::ignoredriving, "pnldrivingon", "pnldirfton"},
              {&gamemanager::dirftpp, "pnldirfton", "pnldestructionon"},
              {&gamemanager::destructionnnn, "pnldestructionon", "pnlnarrowon"},
              {&gamemanager::narroewww, "pnlnarrowon", "pnlchkon"},
              {&gamemanager::chkkkp, "pnlchkon", "pnlpoliccccon"},
              {&gamemanager::policeeeee, "pnlpoliccccon", "pnlpickoff"}};
  const char* all[] = {"pnlpickoff",  "pnldrivingon", "pnldirfton",   "pnldestructionon",
                       "pnlnarrowon", "pnlchkon",     "pnlpoliccccon"};
  play(0, 0);
  for (const Case& c : ring) {
    // Leaves just the declined panel up, whatever the previous round showed, so the last check can
    // demand that exactly one panel is on.
    for (const char* name : all) obj(name)->set_active(std::string(name) == c.hidden);
    (director().*c.decline)();
    // The two waits bracket the 30 s mark: nothing has changed at 29.9 s, and the swap is done by
    // about 30.1 s.
    scaled_for(29.9);
    EXPECT_TRUE(on(c.hidden)) << c.hidden;
    EXPECT_FALSE(on(c.shown)) << c.hidden;
    scaled_for(0.2);
    for (const char* name : all) EXPECT_EQ(on(name), std::string(name) == c.shown) << c.hidden << ": " << name;
  }
}

TEST_F(DirectorOffers, TwoDeclinesOfTheSameOfferAdvanceTheRingAlike) {
  play(0, 0);
  director().narroewww();
  scaled_for(5);
  // The declines fall at 0 s and 5 s, so their advances are due at 30 s and 35 s. The checks come
  // at about 30.1 s and 35.1 s.
  director().narroewww();
  scaled_for(25.1);
  EXPECT_FALSE(on("pnlnarrowon"));
  EXPECT_TRUE(on("pnlchkon"));
  obj("pnlchkon")->set_active(false);  // the second advance shows it again
  scaled_for(5);
  EXPECT_FALSE(on("pnlnarrowon"));
  EXPECT_TRUE(on("pnlchkon"));
}

TEST_F(DirectorOffers, TheDriftAcceptShowsNoInterstitialAndEachStartSpawnsTheTemplatesAgain) {
  // With the network on, a missing interstitial cannot be put down to being offline.
  platform.set_network_override(true);
  initial = {{"checkpointTemplates0", false}, {"checkpointTemplates10", false}};
  play(0, 1);
  // Drops the calls made while the scene started, leaving those that follow the accept.
  ad_log->calls.clear();
  director().btnaccept();
  EXPECT_EQ(copies_of("checkpointTemplates0"), 2);
  EXPECT_EQ(copies_of("checkpointTemplates10"), 2);
  scaled_for(3);
  director().btnaccept();  // a second press while the first start runs
  EXPECT_EQ(copies_of("checkpointTemplates0"), 3);
  EXPECT_EQ(copies_of("checkpointTemplates10"), 3);
  EXPECT_TRUE(std::none_of(ad_log->calls.begin(), ad_log->calls.end(),
                           [](const std::string& call) { return call == "interstitial"; }));
  // Both starts run to their end: car 1 on the drift start with scoring on.
  scaled_for(29.2);
  // By now about 32.2 s have passed since the first press and 29.2 s since the second, just beyond
  // the 29.1 s the next test lists for car 1.
  EXPECT_TRUE(on_marker("player1", "possimple"));
  EXPECT_TRUE(on("Driftscript"));
  EXPECT_EQ(vehicle::settings().behaviour_preset, 1);
  EXPECT_TRUE(vehicle::settings().behaviour_override);
}

TEST_F(DirectorOffers, TheDriftStartTakesTheChosenCarsCutsceneAndLengthForEachCar) {
  struct Case {
    int car;
    const char* cutscene;
    double seconds;
    std::vector<int> hidden;  // the other cars the start hides
  } cases[] = {{0, "scenedirft2", 29.01, {}},
               {1, "scenedirft3", 29.1, {3, 2}},
               {2, "scenedirft4", 29.1, {0, 1, 3}},
               {3, "scenedirft5", 29.1, {0, 1, 2}}};
  for (const Case& c : cases) {
    // Set before play(), because the scene builder reads it. With these objects off at the start,
    // finding one on later shows that the drift start switched it on.
    initial = {{"Driftscript", false},
               {"scenedirft2", false},
               {"scenedirft3", false},
               {"scenedirft4", false},
               {"scenedirft5", false}};
    play(0, c.car);
    double pressed = world.time().scaled;
    director().btnaccept();
    EXPECT_EQ(rig().target.get(), &car(c.car)) << c.car;
    scaled_for(17.05);
    EXPECT_TRUE(on(c.cutscene)) << c.car;
    EXPECT_TRUE(on("levels0")) << c.car;
    // Checks before every frame that scoring is still off, which pins the switch to a single
    // frame. At 1/60 s per frame, 29.01 s is reached on frame 1741 and 29.1 s on frame 1746, so
    // car 0's shorter start is told apart from the others.
    while (world.time().scaled - pressed + 1e-9 < c.seconds) {
      ASSERT_FALSE(on("Driftscript")) << c.car << " at " << world.time().scaled - pressed;
      frames(1);
    }
    EXPECT_TRUE(on("Driftscript")) << c.car;
    EXPECT_FALSE(on(c.cutscene)) << c.car;
    EXPECT_TRUE(on_marker("player" + std::to_string(c.car), "possimple")) << c.car;
    EXPECT_FLOAT_EQ(body(c.car).drag, 0.01f) << c.car;
    EXPECT_TRUE(on("player" + std::to_string(c.car))) << c.car;
    for (int other = 0; other < 4; ++other) {
      if (other == c.car) continue;
      bool hidden = std::find(c.hidden.begin(), c.hidden.end(), other) != c.hidden.end();
      EXPECT_EQ(on("player" + std::to_string(other)), !hidden) << c.car << " and " << other;
    }
  }
}

}  // namespace
