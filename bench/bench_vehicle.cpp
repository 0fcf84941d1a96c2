// The vehicle controller at game level, through scene objects and components:
// - CityStep: one physics step (a whole frame of one step: physics ticks of the cars and AI
//   drivers, the bridge's sync, Bullet's step, trigger dispatch, wheel posing) of a city-sized
//   world: 2,000 static boxes, 4 player cars (one driven, three parked), 3 AI cars lapping
//   blocks, 50 trigger zones. Target: at most 1 ms.
// - CityCarLeavesAndJoins: one car's body taken out of that city and put back (its box with it),
//   as traffic retires and spawns. Must not grow with the city's 2,000 boxes.
// - CityTeardown: the whole city destroyed at the end of one frame, as a scene load replaces it.
//   Must grow with the number of boxes, not with its square.
// - FrameAfterSceneLoads/N: a frame of a small level (100 boxes, 10 zones, 20 crates, two cars)
//   after it was loaded N times in the same world. Must cost the same for 1 and for 500.
// - TestTrackAiLap: the AI car's lap of the development test track, headless through the game
//   host and the real scene file. Target: at least 100 times faster than real time (the
//   `x_realtime` counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/bodies/rigidbody.h"
#include "engine/components/input_sources.h"
#include "engine/core/world.h"
#include "vehicle/ai_driver.h"
#include "vehicle/car.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double step_s = 0.02;
constexpr float block_m = 30;  // a 20 m building plot and a 10 m street
constexpr int blocks_x = 45, blocks_z = 44;
constexpr int ground_tiles = 2000 - blocks_x * blocks_z;
constexpr int zone_count = 50;
constexpr int steps_before_reset = 500;

vehicle::Car* make_car(engine::World& w, const std::string& name, Vec3 at, float yaw) {
  GameObject* c = w.create_object(name);
  c->local().position = at;
  c->local().rotation = engine::Quat::euler_deg({0, yaw, 0});
  auto* rb = c->add<engine::Rigidbody>();
  rb->mass = 1200;
  rb->drag = 0.01f;
  auto* box = c->add<engine::BoxCollider>();
  box->center = {0, 0.85f, 0};
  box->size = {1.8f, 0.8f, 4.2f};
  return c->add<vehicle::Car>();
}

struct City {
  engine::World world;
  vehicle::Car* driven = nullptr;

  City() {
    float width = blocks_x * block_m, depth = blocks_z * block_m;
    for (int i = 0; i < ground_tiles; ++i) {
      GameObject* t = world.create_object("Tile" + std::to_string(i));
      float tile_w = width / ground_tiles;
      t->local().position = {(static_cast<float>(i) + 0.5f) * tile_w - 5, -0.5f, depth * 0.5f - 5};
      t->add<engine::BoxCollider>()->size = {tile_w, 1, depth};
    }
    // Buildings: streets run along x = k * block_m and z = k * block_m.
    for (int bx = 0; bx < blocks_x; ++bx)
      for (int bz = 0; bz < blocks_z; ++bz) {
        GameObject* b = world.create_object("Building");
        float height = 8 + static_cast<float>((bx * 7 + bz * 13) % 30);
        b->local().position = {(static_cast<float>(bx) + 0.5f) * block_m, height * 0.5f,
                               (static_cast<float>(bz) + 0.5f) * block_m};
        b->add<engine::BoxCollider>()->size = {block_m - 10, height, block_m - 10};
      }
    for (int i = 0; i < zone_count; ++i) {
      GameObject* z = world.create_object("Zone" + std::to_string(i));
      z->set_tag("zone");
      // NOLINTNEXTLINE(bugprone-integer-division): i / 10 is the grid row
      z->local().position = {static_cast<float>(2 + i % 10) * block_m, 2, static_cast<float>(2 + (i / 10) * 3) * block_m};
      auto* box = z->add<engine::BoxCollider>();
      box->size = {8, 4, 8};
      box->is_trigger = true;
    }
    // Player cars: one driven up a street, three parked (their driving component off).
    driven = make_car(world, "Player0", {2 * block_m, 0.05f, block_m}, 0);
    for (int i = 1; i < 4; ++i)
      make_car(world, "Player" + std::to_string(i), {(2 + 2 * static_cast<float>(i)) * block_m, 0.05f, 2 * block_m}, 0)
          ->set_enabled(false);
    // AI cars, each round a block of three by three.
    for (int i = 0; i < 3; ++i) {
      float x0 = (6 + 5 * static_cast<float>(i)) * block_m, z0 = 5 * block_m;
      GameObject* path = world.create_object("Path" + std::to_string(i));
      const Vec3 corners[] = {{x0, 0, z0}, {x0, 0, z0 + 3 * block_m}, {x0 + 3 * block_m, 0, z0 + 3 * block_m},
                              {x0 + 3 * block_m, 0, z0}};
      for (Vec3 c : corners) world.create_object("m", path)->local().position = c;
      vehicle::Car* car = make_car(world, "Ai" + std::to_string(i), {x0, 0.05f, z0 + 8}, 0);
      auto* ai = car->object().add<vehicle::AiDriver>();
      ai->path = path;
      ai->target_speed = 70;
    }
    engine::DriveInput in;
    in.throttle = 1;
    engine::input_sources(world).set_drive(engine::InputSources::console, in);
    for (int i = 0; i < 50; ++i) world.frame(step_s);  // everything built and resting
  }
};

void CityStep(benchmark::State& state) {
  City city;
  int steps = 0;
  const Vec3 start = city.driven->object().position();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    city.world.frame(step_s);
    if (++steps % steps_before_reset == 0) {
      state.PauseTiming();
      city.driven->object().set_pose(start, engine::Quat{});
      city.driven->object().get<engine::Rigidbody>()->set_velocity({});
      state.ResumeTiming();
    }
  }
  // Evidence that the cars really drove: markers the AI cars reached, the driven car's speed.
  int reached = 0;
  for (engine::Component* c : city.world.find_all(engine::type_of<vehicle::AiDriver>()))
    reached += static_cast<vehicle::AiDriver*>(c)->markers_reached();
  state.counters["ai_markers"] = reached;
  state.counters["kmh"] = city.driven->speed();
  state.counters["objects"] = static_cast<double>(city.world.object_count());
}
BENCHMARK(CityStep)->Unit(benchmark::kMillisecond);

void CityCarLeavesAndJoins(benchmark::State& state) {
  City city;
  auto& scene = city.world.system<engine::PhysicsScene>();
  auto* rb = city.driven->object().get<engine::Rigidbody>();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    scene.detach(*rb);
    scene.attach(*rb);
  }
  state.counters["boxes"] = static_cast<double>(city.world.find_all(engine::type_of<engine::BoxCollider>()).size());
}
BENCHMARK(CityCarLeavesAndJoins)->Unit(benchmark::kMicrosecond);

void CityTeardown(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    state.PauseTiming();
    auto city = std::make_unique<City>();
    std::vector<GameObject*> roots = city->world.roots();
    state.ResumeTiming();
    for (GameObject* o : roots) city->world.destroy(o);
    city->world.frame(step_s);
    state.PauseTiming();
    city.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(CityTeardown)->Unit(benchmark::kMillisecond)->Iterations(5);

void build_level(engine::World& w) {
  GameObject* ground = w.create_object("Ground");
  ground->local().position = {0, -0.5f, 0};
  ground->add<engine::BoxCollider>()->size = {400, 1, 400};
  for (int i = 0; i < 100; ++i) {
    GameObject* b = w.create_object("Block");
    // NOLINTNEXTLINE(bugprone-integer-division): i / 10 is the grid row
    b->local().position = {static_cast<float>(i % 10) * 20 - 100, 4, static_cast<float>(i / 10) * 20 + 20};
    b->add<engine::BoxCollider>()->size = {8, 8, 8};
  }
  for (int i = 0; i < 10; ++i) {
    GameObject* z = w.create_object("Zone");
    z->local().position = {static_cast<float>(i) * 10 - 50, 2, 0};
    auto* box = z->add<engine::BoxCollider>();
    box->size = {4, 4, 4};
    box->is_trigger = true;
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* c = w.create_object("Crate");
    c->local().position = {static_cast<float>(i) * 3 - 30, 0.5f, -10};
    c->add<engine::Rigidbody>()->mass = 10;
    c->add<engine::BoxCollider>();
  }
  for (int i = 0; i < 2; ++i) make_car(w, "Car" + std::to_string(i), {static_cast<float>(i) * 10 - 5, 0.05f, -30}, 0);
}

void FrameAfterSceneLoads(benchmark::State& state) {
  engine::World world;
  world.set_build_order({{"Level", "", build_level}});
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    world.load_now(0);
    for (int f = 0; f < 5; ++f) world.frame(step_s);
  }
  for (int f = 0; f < 50; ++f) world.frame(step_s);  // crates and cars settle
  for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    world.frame(step_s);
}
BENCHMARK(FrameAfterSceneLoads)->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);

std::filesystem::path track_content() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/scenarios/track";
}

void TestTrackAiLap(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    state.PauseTiming();
    app::HostSettings settings;
    settings.content_dir = track_content();
    settings.dt = 1.0 / 60.0;
    auto host = std::make_unique<app::GameHost>(settings);
    if (!host->boot()) {
      state.SkipWithError("the test track did not load");
      return;
    }
    engine::World& w = host->world();
    w.find_path("/Car")->set_position({30, 0.05f, 10});
    w.find_path("/AiCar")->set_active(true);
    auto* ai = w.find_path("/AiCar")->get<vehicle::AiDriver>();
    const double from = w.time().scaled;
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    while (ai->laps() < 1 && w.time().scaled - from < 120) host->step();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    simulated += w.time().scaled - from;
    wall += std::chrono::duration<double>(t1 - t0).count();
    if (ai->laps() < 1) state.SkipWithError("no lap within two minutes");
    host.reset();
    state.ResumeTiming();
  }
  state.counters["lap_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(TestTrackAiLap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
