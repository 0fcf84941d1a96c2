// The car's sounds: the engine note through the gears and under the throttle, when the tyres
// start to squeal, and a car that slides and hits a wall making both heard.
#include <gtest/gtest.h>

#include "engine/components/audio.h"
#include "game/world/car_sound.h"
#include "tests/vehicle/track_fixture.h"

namespace {

using streets::engine_note;
using streets::EngineNote;
using streets::EngineSoundTuning;
using streets::squeal_level;
using streets::SqueakTuning;

TEST(EngineNote, ClimbsThroughEachGearAndDropsAtTheChange) {
  EngineSoundTuning t;  // 5 gears, 0.8 .. 2.4
  const float top = 200;
  EXPECT_FLOAT_EQ(engine_note(0, 0, top, t).pitch, t.idle_pitch) << "idle at rest, pedal up";
  EXPECT_GT(engine_note(0, 1, top, t).pitch, t.idle_pitch) << "revs with the pedal at rest";
  // Starts above any possible drop, so the first gear change passes and sets the bound for the
  // next.
  float last_drop = 1e9f;
  for (int g = 0; g + 1 < t.gears; ++g) {
    // The gears split the speed range evenly: with a top of 200 and 5 gears the changes are at 40,
    // 80, 120 and 160. The samples lie 20 and 0.5 below a change and 0.5 above it, so the first
    // round uses 20, 39.5 and 40.5.
    const float change = top * static_cast<float>(g + 1) / static_cast<float>(t.gears);
    EngineNote low = engine_note(change - 20, 1, top, t), high_in_gear = engine_note(change - 0.5f, 1, top, t);
    EngineNote after = engine_note(change + 0.5f, 1, top, t);
    EXPECT_EQ(high_in_gear.gear, g);
    EXPECT_EQ(after.gear, g + 1);
    EXPECT_GT(high_in_gear.pitch, low.pitch) << "climbs within gear " << g;
    EXPECT_LT(after.pitch, high_in_gear.pitch) << "drops into gear " << g + 1;
    const float drop = high_in_gear.pitch - after.pitch;
    EXPECT_LT(drop, last_drop) << "each higher gear drops less";
    last_drop = drop;
  }
  EXPECT_NEAR(engine_note(top, 1, top, t).pitch, t.top_pitch, 1e-3f);
  EXPECT_EQ(engine_note(top * 3, 1, top, t).gear, t.gears - 1) << "past the top it stays in top gear";
  EXPECT_GT(engine_note(80, 1, top, t).volume, engine_note(80, 0, top, t).volume + 0.2f) << "the throttle is most of the level";
  EXPECT_GE(engine_note(80, 0, top, t).volume, t.idle_volume);
  EXPECT_LE(engine_note(top, 1, top, t).volume, t.full_volume + 1e-6f);
}

TEST(TyreSqueal, StartsPastTheSlipAndNotWhenSlow) {
  SqueakTuning t;  // from 9 to 28 degrees, above 18 km/h
  // A case gives a band, not an exact level, which leaves the shape of the curve free. 15 degrees
  // is 6 of the 19 between onset and full slide, about 0.32 on a straight line, and 0.1 to 0.6 is
  // accepted. Where both bounds are 0 the tyres must be silent.
  struct Case {
    float slip, kmh, brake;
    bool handbrake;
    float at_least, at_most;
  } cases[] = {
      {30, 10, 0, false, 0, 0},      // crawling sideways: silent
      {5, 80, 0, false, 0, 0},       // cornering within grip
      {9, 80, 0, false, 0, 0},       // right at the onset
      {15, 80, 0, false, 0.1f, 0.6f},
      {28, 80, 0, false, 0.99f, 1},  // full slide
      {0, 80, 1, false, 0.45f, 1},   // stamping on the brake at speed
      {0, 30, 1, false, 0, 0.2f},    // ... but not in town traffic
      {0, 60, 0, true, 0.7f, 1},     // handbrake
  };
  for (const Case& c : cases) {
    float v = squeal_level(c.slip, c.kmh, c.brake, c.handbrake, t);
    EXPECT_GE(v, c.at_least) << c.slip << " deg at " << c.kmh;
    EXPECT_LE(v, c.at_most) << c.slip << " deg at " << c.kmh;
  }
}

class CarSoundTest : public vehicle::test::TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    // The clip table is shared by the process, so it is emptied before this fixture fills it and
    // again afterwards.
    engine::AudioClips::clear();
    for (const char* clip : {"engine_loop", "tyre_squeal"}) engine::AudioClips::add(clip, {1.0, true});
    for (const char* clip : {"crash", "bump"}) engine::AudioClips::add(clip, {0.5, false});
  }
  void TearDown() override { engine::AudioClips::clear(); }
};

TEST_F(CarSoundTest, RevsWithSpeedSquealsInASlideAndKnocksOnAWall) {
  ground(400);
  vehicle::Car* c = car();
  auto* sound = c->object().add<streets::CarSound>();
  run(0.5);
  // The two sources are looked up by child name, and only after the sound component has had half a
  // second to run. The child itself is dereferenced unchecked; the assertion below covers the
  // source.
  auto* engine_source = c->object().child("EngineSound")->get<engine::AudioSource>();
  auto* tyre_source = c->object().child("TyreSound")->get<engine::AudioSource>();
  ASSERT_TRUE(engine_source && tyre_source);
  EXPECT_TRUE(engine_source->is_playing());
  EXPECT_TRUE(engine_source->spatial);
  EXPECT_NEAR(sound->pitch(), 0.8f, 0.05f) << "idling";
  EXPECT_FALSE(tyre_source->is_playing());

  drive(1);
  run(6);
  EXPECT_GT(c->speed(), 60);
  EXPECT_GT(sound->gear(), 0);
  EXPECT_GT(engine_source->pitch, 1.1f);
  EXPECT_FALSE(tyre_source->is_playing()) << "straight on, the tyres are quiet";

  // Handbrake turn: the tail steps out and the tyres are heard.
  drive(0, 1, 0, true);
  bool squealed = false;
  // The lambda assigns and returns the flag, so the run stops at the first moment of squeal and
  // the result is kept. Looking only after the full 2 seconds could miss a squeal that had already
  // ended.
  run_until([&] { return squealed = tyre_source->is_playing(); }, 2);
  EXPECT_TRUE(squealed);

  // Straight into a wall.
  drive(0);
  run(4);
  // The object is placed first, then the physics body is moved to it. Clearing the velocity makes
  // the run at the wall start from rest, whatever the slide left.
  c->object().set_pose({0, 0.05f, 0}, {});
  c->body()->move_to_object();
  c->body()->set_velocity({0, 0, 0});
  wall("wall", {0, 1.5f, 60}, {30, 3, 1});
  drive(1);
  run_until([&] { return sound->impacts() > 0; }, 12);
  EXPECT_GE(sound->impacts(), 1);
  // The pedal is still down, so the car goes on pushing against the wall during this second.
  run(1);
  EXPECT_LE(sound->impacts(), 3) << "one knock for a hit, not one a step while it pushes";
}

}  // namespace
