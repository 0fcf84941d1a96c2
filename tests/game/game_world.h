#pragma once
// A code-built world for game script tests: a store in memory, a headless platform offline with
// a pinned clock, and frames of 1/60 s.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/components/text_table.h"
#include "engine/core/world.h"
#include "engine/platform/headless_platform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scenefile/scene_file.h"
#include "game/core/player_settings.h"

class GameWorld : public ::testing::Test {
 protected:
  // 2026-06-01 or so, in 100 ns ticks since 0001-01-01.
  static constexpr std::uint64_t kStartTicks = 639'000'000'000'000'000ull;
  static constexpr std::uint64_t kTicksPerSecond = 10'000'000ull;

  void SetUp() override {
    prefs = engine::PrefsStore::open_in_memory();
    world.set_prefs(prefs.get());
    world.set_platform(&platform);
    platform.set_network_override(false);
    platform.set_clock_ticks(kStartTicks);
    // The player's settings are the run's: each test starts from an empty store's.
    player_settings::apply_all();
    // The game's words, as the game reads them.
    engine::text::set_directory(CITYDRIVE_SOURCE_DIR "/content/text");
  }

  // Builds the scene with `fn` (and loads it at once); `again` adds a second scene.
  void build(std::function<void(engine::World&)> fn) {
    world.set_build_order({{"Test", "", std::move(fn)}});
    world.load_now(0);
  }
  // The game's own scenes (content/scenes) in their build order, handed to the world as the game
  // does; returns the order's index of the scene named `name`, -1 (with the failure reported)
  // when the order does not read or has no such scene.
  int use_game_scenes(const std::string& name) {
    std::vector<std::string> errors;
    const std::filesystem::path content = CITYDRIVE_SOURCE_DIR "/content";
    auto order = engine::scenefile::read_build_order(content, errors);
    if (!order) {
      ADD_FAILURE() << "the build order does not read: " << (errors.empty() ? "" : errors.front());
      return -1;
    }
    world.set_build_order(*order);
    world.set_scene_file_loader(engine::scenefile::make_loader(content / "scenes"));
    for (std::size_t i = 0; i < order->size(); ++i)
      if ((*order)[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no scene " << name << " in the build order";
    return -1;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }
  // Frames until `seconds` of time have passed since now.
  void advance(double seconds) {
    double until = world.time().real + seconds;
    while (world.time().real + 1e-9 < until) world.frame(1.0 / 60.0);
  }
  engine::GameObject* object(const char* name, engine::GameObject* parent = nullptr, bool active = true) {
    engine::GameObject* o = world.create_object(name, parent);
    o->set_active(active);
    return o;
  }

  engine::World world;
  engine::HeadlessPlatform platform;
  std::unique_ptr<engine::PrefsStore> prefs;
};
