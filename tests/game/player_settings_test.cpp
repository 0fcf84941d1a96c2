// The player's settings: the quality levels, the stored values read back within their limits,
// and applying them where they act.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/audio.h"
#include "engine/components/key_bindings.h"
#include "engine/core/graphics_settings.h"
#include "game/core/player_settings.h"
#include "game/core/settings_keys.h"
#include "game/world/surroundings.h"
#include "game_world.h"
#include "vehicle/vehicle_settings.h"

namespace {

using player_settings::preset;

class PlayerSettings : public GameWorld {
 protected:
  // Graphics, street life, key bindings and bus volumes are reached through free functions, so
  // they outlive the fixture. The store is emptied and the default quality put back first, because
  // apply_all pushes out whatever those two hold at that moment.
  void TearDown() override {
    prefs->clear();
    player_settings::set_default_quality(player_settings::kHigh);
    player_settings::apply_all();  // back to an empty store's for the tests after
  }
};

TEST_F(PlayerSettings, EachLevelDrawsNoMoreThanTheOneAboveAndLowDropsTheCostlyPasses) {
  const player_settings::Preset low = preset(player_settings::kLow), medium = preset(player_settings::kMedium),
                                high = preset(player_settings::kHigh);
  EXPECT_FALSE(low.shadows);
  EXPECT_FALSE(low.mirror);
  EXPECT_FALSE(low.pixel_lighting) << "low lights per vertex";
  EXPECT_TRUE(high.shadows && high.mirror && high.pixel_lighting);
  // Neighbouring levels are compared pairwise, which also orders low against high. The shadow
  // distance may be equal between two levels, while the other amounts must strictly grow.
  for (auto [lower, upper] : {std::pair{low, medium}, std::pair{medium, high}}) {
    EXPECT_LT(lower.draw_distance, upper.draw_distance);
    EXPECT_LT(lower.render_scale, upper.render_scale);
    EXPECT_LT(lower.traffic, upper.traffic);
    EXPECT_LT(lower.pedestrians, upper.pedestrians);
    EXPECT_LE(lower.shadow_distance, upper.shadow_distance);
    EXPECT_LT(lower.far_mesh_distance, upper.far_mesh_distance);
  }
  // High is how the game drew before there were levels.
  EXPECT_EQ(high.draw_distance, engine::GraphicsSettings{}.draw_distance);
  EXPECT_EQ(high.shadow_distance, engine::GraphicsSettings{}.shadow_distance);
  EXPECT_EQ(high.far_mesh_distance, engine::GraphicsSettings{}.far_mesh_distance);
  EXPECT_EQ(high.render_scale, 1.0f);
  // A level outside the range takes the nearest end: -4 gives low and 9 gives high.
  EXPECT_EQ(preset(-4).draw_distance, low.draw_distance);
  EXPECT_EQ(preset(9).draw_distance, high.draw_distance);
}

TEST_F(PlayerSettings, SoftwareRenderersDefaultToLowUntilTheLevelIsChosen) {
  using player_settings::default_quality_for;
  // These names belong to renderers that draw on the processor, where the costly passes would be
  // too slow.
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits) / 4.5 (Core Profile) Mesa 22.3.6",
                               "softpipe / 3.3 (Core Profile) Mesa 22.3.6", "Google SwiftShader",
                               "Software Rasterizer"})
    EXPECT_EQ(default_quality_for(software), player_settings::kLow) << software;
  // The first name contains "LLVM" although it is a real graphics chip, so a match on that word
  // alone would wrongly send it to low. A name that says nothing, such as "?", gets high.
  for (const char* chip : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49) / 4.6 Mesa 22.3.6",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2) / 4.6 (Core Profile) Mesa 22.3.6",
                           "NVIDIA GeForce GTX 1060/PCIe/SSE2", "?"})
    EXPECT_EQ(default_quality_for(chip), player_settings::kHigh) << chip;

  // The default counts while no quality is stored. Once one is written it wins, even when the
  // default says otherwise.
  player_settings::set_default_quality(player_settings::kLow);
  EXPECT_EQ(player_settings::quality(), player_settings::kLow);
  stored::Quality.set(player_settings::kHigh);  // the player's choice wins
  EXPECT_EQ(player_settings::quality(), player_settings::kHigh);
}

TEST_F(PlayerSettings, StoredValuesReadBackWithinTheirLimitsAndDefaultsWhenUnwritten) {
  EXPECT_EQ(player_settings::quality(), player_settings::kHigh);
  EXPECT_EQ(player_settings::fps_cap(), 0);
  EXPECT_FLOAT_EQ(player_settings::steer_sensitivity(), 1);
  EXPECT_FLOAT_EQ(player_settings::steer_dead_zone(), 0.06f);
  EXPECT_FLOAT_EQ(player_settings::engine_volume(), 1);
  struct Case {
    float written;
    float sensitivity, dead_zone, engine;
  };
  // One written number goes to all three settings, and each row lists what they read back. The
  // limits are 0.5 to 2 for sensitivity, 0 to 0.3 for the dead zone and 0 to 1 for the engine
  // volume, so 10 reads as 2, 0.3 and 1. NAN cannot be clamped by comparison and falls back to the
  // unwritten defaults.
  const Case cases[] = {
      {10, 2, 0.3f, 1}, {-1, 0.5f, 0, 0}, {NAN, 1, 0.06f, 1}, {0.7f, 0.7f, 0.3f, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    stored::SteerSensitivity.set(c.written);
    stored::SteerDeadZone.set(c.written);
    stored::EngineVolume.set(c.written);
    EXPECT_FLOAT_EQ(player_settings::steer_sensitivity(), c.sensitivity);
    EXPECT_FLOAT_EQ(player_settings::steer_dead_zone(), c.dead_zone);
    EXPECT_FLOAT_EQ(player_settings::engine_volume(), c.engine);
  }
  // A positive cap is held between 15 and 240, so 5 becomes 15 and 1000 becomes 240. A negative
  // one reads as 0, the same as an unwritten cap, and is not raised to 15.
  for (auto [written, read] : {std::pair{5, 15}, std::pair{1000, 240}, std::pair{-3, 0}, std::pair{60, 60}}) {
    stored::FpsCap.set(written);
    EXPECT_EQ(player_settings::fps_cap(), read) << written;
  }
  stored::Quality.set(7);
  EXPECT_EQ(player_settings::quality(), player_settings::kHigh);
  // A stored 0 is a real choice and reads as low. It must not be mistaken for an unwritten value,
  // which would give the high default.
  stored::Quality.set(0);
  EXPECT_EQ(player_settings::quality(), player_settings::kLow);
}

// Values are written to the store first and reach the engine, the vehicle and the streets through
// the single apply_all call. The checks then read the places that use them, not the store.
TEST_F(PlayerSettings, ApplyingPutsEachSettingWhereItActs) {
  stored::Quality.set(player_settings::kLow);
  stored::FpsCap.set(30);
  stored::Fullscreen.set(1);
  // Brake is the one key written, yet accelerate is expected on "S" afterwards. Giving W to brake
  // moves accelerate off it, so the two actions do not end up on the same key.
  stored::KeyBinding(engine::DriveAction::brake).set("W");
  stored::PadBinding(engine::DriveAction::run).set("b");  // Back everywhere: never bound
  stored::SteerSensitivity.set(1.5f);
  stored::AutoThrottle.set(1);
  stored::EngineVolume.set(0.2f);
  // The volume takes effect because its partner Sound00 is written as well. Music below has a
  // value but no such partner, so its bus stays at 1.
  stored::Sound.set(0.4f);
  stored::Sound00.set(1);
  stored::Music.set(0.3f);  // never used: the music bus stays full
  player_settings::apply_all();
  const engine::GraphicsSettings& g = engine::graphics_settings();
  EXPECT_FALSE(g.shadows);
  EXPECT_FALSE(g.pixel_lighting);
  EXPECT_EQ(g.draw_distance, preset(player_settings::kLow).draw_distance);
  EXPECT_EQ(g.fps_cap, 30);
  EXPECT_TRUE(g.fullscreen);
  EXPECT_EQ(streets::street_life().traffic, preset(player_settings::kLow).traffic);
  EXPECT_EQ(engine::key_bindings().key(engine::DriveAction::brake), "W");
  EXPECT_EQ(engine::key_bindings().key(engine::DriveAction::accelerate), "S");
  EXPECT_EQ(engine::key_bindings().pad_control(engine::DriveAction::run), "leftstick");
  EXPECT_FLOAT_EQ(vehicle::settings().steer_sensitivity, 1.5f);
  // The vehicle gets -1 as a mark for "not chosen", although steer_dead_zone() would answer 0.06
  // for the same empty store. Passing that default on would override the dead zone of the controls
  // themselves.
  EXPECT_FLOAT_EQ(vehicle::settings().steer_dead_zone, -1) << "never set: the controls keep their own";
  EXPECT_TRUE(vehicle::settings().auto_throttle);
  EXPECT_FLOAT_EQ(engine::bus_volume(engine::AudioBus::engine), 0.2f);
  EXPECT_FLOAT_EQ(engine::bus_volume(engine::AudioBus::effects), 0.4f);
  EXPECT_FLOAT_EQ(engine::bus_volume(engine::AudioBus::music), 1);
}

TEST(StreetLife, ABudgetsShareRoundsAndKeepsOneUnlessTheShareIsNone) {
  struct Case {
    int budget;
    float share;
    int want;
  };
  // The product is rounded to the nearest whole: 14 x 0.35 is 4.9 and gives 5, 28 x 0.3 is 8.4 and
  // gives 8. 2 x 0.1 would round to 0 but keeps one. A share of 3 is held to the full budget of
  // 12, and NAN or a negative budget gives none.
  for (Case c : {Case{14, 0.35f, 5}, Case{28, 0.3f, 8}, Case{2, 0.1f, 1}, Case{12, 0, 0}, Case{0, 1, 0},
                 Case{12, 3, 12}, Case{12, NAN, 0}, Case{-4, 1, 0}})
    EXPECT_EQ(streets::share_of(c.budget, c.share), c.want) << c.budget << " x " << c.share;
}

TEST(GraphicsSettings, TheFogHidesTheCutAtTheDrawDistance) {
  for (float d : {120.0f, 160.0f, 600.0f}) {
    // The density must leave about 5% of an object's colour at the cut, using squared exponential
    // fog. That needs distance x density near 1.73, so 160 gives roughly 0.0108. The 0.001 passed
    // in is thinner than the result at all three distances and has no effect here.
    const float density = engine::fog_density_for(d, 0.001f);
    EXPECT_NEAR(std::exp(-(d * density) * (d * density)), 0.05f, 0.005f) << d;
  }
  // 0.5 is far above the 0.0108 that 160 needs, so the scene's own density stands.
  EXPECT_EQ(engine::fog_density_for(160, 0.5f), 0.5f) << "thicker fog is kept";
  // A distance of 0 means there is no cut to hide. The given density comes back, and nothing is
  // divided by zero.
  EXPECT_EQ(engine::fog_density_for(0, 0.004f), 0.004f);
  // From high up the city stays in view; at street level (a car, the elevated road) it does not change.
  // Up to the full default, which a farther choice keeps.
  struct Case {
    float chosen, height, reach;
  };
  // Height can lengthen the reach but not shorten it. A choice of 130 holds up to height 20,
  // becomes 250 at 60 and stops at 360 at 120, while a choice of 500 is already beyond that and
  // stays. A height below zero counts as street level.
  for (Case c : {Case{130, 1.5f, 130}, Case{130, 20, 130}, Case{130, -5, 130}, Case{130, 60, 250},
                 Case{130, 120, 360}, Case{360, 120, 360}, Case{500, 300, 500}})
    EXPECT_FLOAT_EQ(engine::draw_distance_at_height(c.chosen, c.height), c.reach) << c.chosen << " at " << c.height;
  EXPECT_EQ(engine::draw_distance_at_height(0, 200), 0) << "no limit stays no limit";
}

}  // namespace
