// Drift scoring: when a drift starts (speed, angle, the real-time delay), when it is banked, the
// label colours on the way, the label formats, and a start that lands after the banking.
#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/ui.h"
#include "game/level/gamemanager.h"
#include "game/mission/drift_manager.h"
#include "game/mission/gameplay.h"
#include "game_world.h"

namespace {

// Three distinct colours, so the label's colour alone tells which stage a drift is in.
const engine::Color normal{1, 1, 1, 1}, near_stop{1, 0.8f, 0.2f, 1}, ended{0.3f, 1, 0.4f, 1};

class DriftScoring : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    fresh();
  }
  // A new scene: the car standing, the scores at 0.
  void fresh() {
    // The statics may still point into the scene about to be replaced, so they are cleared before
    // the new one is built. This matters when a test calls fresh() again in a loop.
    gamemanager::carrnum = 0;
    gameplay::instances = nullptr;
    DriftManager::instance = nullptr;
    build([this](engine::World& w) {
      car = w.create_object("player0");
      body = car->add<engine::Rigidbody>();
      // With no gravity and no drag, the velocity set in step() is not bent before the drift
      // script reads it.
      body->use_gravity = false;
      body->set_drag(0);
      auto* script = car->add<gameplay>();
      script->player.push_back(car);
      engine::GameObject* hud = w.create_object("Driftscript");
      hud->add<engine::Canvas>();
      drift = hud->add<DriftManager>();
      auto label = [&](const char* name) { return w.create_object(name, hud)->add<engine::Text>(); };
      drift->totalScoreText = label("Total");
      drift->currentScoreText = label("Current");
      drift->factorText = label("Factor");
      drift->driftAngleText = label("Angle");
      drift->driftingObject = w.create_object("Drifting", hud);
      drift->normalDriftColor = normal;
      drift->nearStopColor = near_stop;
      drift->driftEndedColor = ended;
    });
    // One frame lets the scripts run their start steps before a test touches them.
    frames(1);
  }
  void TearDown() override {
    gameplay::instances = nullptr;
    DriftManager::instance = nullptr;
  }

  // The car moves at `speed` with v + forward at `angle_deg` to its heading (forward is +Z).
  void slide(double speed, double angle_deg) {
    double a = angle_deg * M_PI / 180;
    // Solves |reach * dir - forward| = speed for reach, where dir lies at the angle to +Z. For
    // speed 5 at 0 degrees, reach = 1 + sqrt(1 + 25 - 1) = 6, and taking forward off leaves a
    // velocity of 5 along Z. A speed of at least 1 keeps the root real.
    double reach = std::cos(a) + std::sqrt(std::cos(a) * std::cos(a) + speed * speed - 1);
    velocity = {static_cast<float>(reach * std::sin(a)), 0, static_cast<float>(reach * std::cos(a) - 1)};
  }
  void straight(double speed) { velocity = {0, 0, static_cast<float>(speed)}; }
  void step() {
    // Set again before every frame, so whatever physics did to the body in the last frame does not
    // add up.
    body->set_velocity(velocity);
    world.frame(1.0 / 60);
  }
  // Frames until `seconds` of real time have passed, the car moving as set.
  void run_for(double seconds) {
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) step();
  }
  const engine::Color& label_colour() const { return drift->currentScoreText->color; }

  engine::GameObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  DriftManager* drift = nullptr;
  engine::Vec3 velocity;
};

TEST_F(DriftScoring, StartsOnlyAboveTheMinimumSpeedAtTheMinimumAngle) {
  struct Case {
    double speed, angle;
    // The pairs sit just either side of 5 in speed and 10 degrees in angle. The 40 degree case
    // shows that a wide angle does not make up for too little speed.
    bool drifts;
  } cases[] = {{4.9, 40, false}, {4.9, 10.01, false}, {5.1, 10.01, true}, {5.1, 9.9, false}, {8, 60, true}};
  for (const Case& c : cases) {
    // A new scene for each case, so no score or running drift carries over from the one before.
    fresh();
    slide(c.speed, c.angle);
    run_for(1);
    EXPECT_NEAR(drift->speed, c.speed, 1e-3) << c.speed << " at " << c.angle;
    EXPECT_NEAR(drift->driftAngle, c.angle, 1e-3) << c.speed << " at " << c.angle;
    EXPECT_EQ(drift->isDrifting, c.drifts) << c.speed << " at " << c.angle;
    EXPECT_EQ(drift->currentScore > 0, c.drifts) << c.speed << " at " << c.angle;
    EXPECT_EQ(drift->driftingObject->active_self(), c.drifts) << c.speed << " at " << c.angle;
  }
}

TEST_F(DriftScoring, GoingBackwardsCountsAsNoAngleAndEndsTheDrift) {
  slide(8, 40);
  run_for(1);
  ASSERT_TRUE(drift->isDrifting);
  // Velocity plus forward is -5 along Z, 180 degrees from the heading, yet the angle must read 0.
  // The speed of 6 is still above the minimum, so it is the angle that ends the drift.
  straight(-6);
  step();
  EXPECT_EQ(drift->driftAngle, 0);
  EXPECT_TRUE(static_cast<bool>(drift->stopDriftingSequence));
  run_for(1);
  EXPECT_FALSE(drift->isDrifting);
  EXPECT_GT(drift->totalScore, 0);
}

TEST_F(DriftScoring, AnEndedDriftIsBanked0Point9SecondsAfterItsConditionFails) {
  slide(10, 30);
  run_for(2);
  ASSERT_TRUE(drift->isDrifting);
  EXPECT_EQ(label_colour(), normal);
  // The speed stays at 10 and the angle drops to 0, so only the angle condition fails.
  straight(10);
  step();
  double failed = world.time().scaled;  // the frame in which the condition first fails
  // The label keeps its normal colour for the first 0.1 s, about 6 frames, and the near-stop
  // colour must be there on the frame that reaches it.
  while (world.time().scaled - failed < 0.1 - 1e-9) {
    EXPECT_EQ(label_colour(), normal);
    step();
  }
  EXPECT_EQ(label_colour(), near_stop);
  while (world.time().scaled - failed < 0.9 - 1e-9) {
    EXPECT_EQ(drift->totalScore, 0);
    EXPECT_TRUE(drift->isDrifting);
    step();
  }
  // Banked at 0.9 s: the score stays shown half a second more, then clears.
  EXPECT_FALSE(drift->isDrifting);
  EXPECT_GT(drift->totalScore, 0);
  // Banking adds the score to the total but leaves the current score standing, so after a first
  // drift the two are equal.
  EXPECT_EQ(drift->totalScore, drift->currentScore);
  EXPECT_EQ(label_colour(), ended);
  // The waits of 0.45 s and 0.1 s bracket the half second after which the score clears.
  run_for(0.45);
  EXPECT_GT(drift->currentScore, 0);
  run_for(0.1);
  EXPECT_EQ(drift->currentScore, 0);
  EXPECT_FALSE(drift->driftingObject->active_self());
}

TEST_F(DriftScoring, TheDelayedStartWaitsRealTimeWhateverTheTimeScale) {
  // At half speed, 0.2 s of real time is just 0.1 s of scaled time. A delay counted on the scaled
  // clock would take 0.4 s here and fail the check after the loop.
  world.time().scale = 0.5;
  slide(10, 30);
  step();
  double first = world.time().real;
  while (world.time().real - first < 0.2 - 1e-9) {
    EXPECT_FALSE(drift->isDrifting);
    step();
  }
  EXPECT_TRUE(drift->isDrifting);
  EXPECT_EQ(drift->driftFactor, 1);
}

TEST_F(DriftScoring, AStartAfterTheBankingDoesNotBankTheSameScoreTwice) {
  slide(10, 30);
  run_for(2);
  straight(10);
  while (drift->isDrifting) step();
  float banked = drift->totalScore;
  ASSERT_GT(banked, 0);
  ASSERT_EQ(drift->currentScore, banked);
  // Sliding again at once: the delayed start lands inside the last half second of the stop.
  slide(10, 30);
  // Long enough for the 0.2 s start delay, yet short of the 0.5 s at which the stop would clear
  // the score.
  run_for(0.25);
  ASSERT_TRUE(drift->isDrifting);
  // The first drift gathered points for nearly 2 s and this one for about 0.05 s, so a small score
  // shows that counting began again from 0.
  EXPECT_LT(drift->currentScore, banked / 4);
  run_for(0.5);
  straight(10);
  while (drift->isDrifting) step();
  // The total must be the first banking plus the second drift's own score. Had the old score been
  // kept, it would be counted twice.
  EXPECT_NEAR(drift->totalScore, banked + drift->currentScore, 1e-3);
}

TEST_F(DriftScoring, ADriftResumedBeforeTheBankingKeepsItsScore) {
  slide(10, 30);
  run_for(1);
  straight(10);
  // At 0.3 s the stop is under way, past the 0.1 s colour change but well before banking at 0.9 s.
  run_for(0.3);
  float before = drift->currentScore;
  slide(10, 30);
  // One frame is enough to resume: the stop is cancelled at once, without the 0.2 s delay of a
  // fresh start.
  step();
  EXPECT_TRUE(drift->isDrifting);
  EXPECT_FALSE(static_cast<bool>(drift->stopDriftingSequence));
  EXPECT_GE(drift->currentScore, before);
  EXPECT_EQ(drift->totalScore, 0);
  EXPECT_EQ(label_colour(), normal);
}

TEST_F(DriftScoring, LabelsShowTheScoresInTheirFormats) {
  // Written straight into the fields. The car stands still, so the frame that follows starts no
  // drift and the labels show these values.
  drift->totalScore = 1234.4f;
  drift->currentScore = 7.2f;
  drift->driftFactor = 2.34f;
  step();
  EXPECT_EQ(drift->totalScoreText->text, "Total: 1,234");
  EXPECT_EQ(drift->currentScoreText->text, "007");
  EXPECT_EQ(drift->factorText->text, "2.3X");
  EXPECT_EQ(drift->driftAngleText->text, "0\u00b0");
}

TEST(DriftNumber, GroupsThousandsAndKeepsItsDigits) {
  struct Case {
    double value;
    // `min_digits` pads the whole part with zeros and does not cut longer numbers, so 7.2 gives
    // "007" and 120 with a minimum of 1 stays "120". Rounding comes before grouping: 999.6 becomes
    // 1000 and then "1,000".
    int min_digits, decimals;
    const char* shown;
  } cases[] = {{7.2, 3, 0, "007"},  {999.6, 3, 0, "1,000"},       {0, 3, 0, "000"}, {1234567.4, 3, 0, "1,234,567"},
               {2.34, 1, 1, "2.3"}, {12345.67, 1, 1, "12,345.7"}, {0, 1, 1, "0.0"}, {45.6, 1, 0, "46"},
               {120, 1, 0, "120"}};
  for (const Case& c : cases) EXPECT_EQ(drift_number(c.value, c.min_digits, c.decimals), c.shown) << c.value;
}

}  // namespace
