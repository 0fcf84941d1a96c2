// - BM_CityStep: one physics step of a city-sized world: 2,000 static boxes (ground tiles and
//   buildings), seven raycast vehicles driving the streets (the four player cars and three others),
//   50 trigger zones on the streets. Target: at most 1 ms per step in Release.
// - BM_StepAfterReloads/N: one step of a small scene after N scenes were built in the same world
//   and torn down again, as a session of scene loads does. The step must cost the same for 1 and
//   for 500.
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace engine;
using namespace engine::physics;

constexpr float step_s = 0.02f;
constexpr float block_m = 30;  // a 20 m building plot and a 10 m street
constexpr int blocks_x = 45, blocks_z = 44;
constexpr int ground_tiles = 2000 - blocks_x * blocks_z;  // the rest of the 2,000 static boxes
constexpr int vehicle_count = 7;
constexpr int trigger_count = 50;
constexpr int steps_before_reset = 500;  // 10 s of driving, then back to the start

struct City {
  PhysicsWorld world;
  std::vector<BodyId> cars;
  std::vector<VehicleId> vehicles;
  std::vector<Pose> starts;

  City() {
    float width = blocks_x * block_m, depth = blocks_z * block_m;
    // Ground as a strip of tiles.
    for (int i = 0; i < ground_tiles; ++i) {
      BoxDesc tile;
      float tile_w = width / ground_tiles;
      tile.centre = {(static_cast<float>(i) + 0.5f) * tile_w, -0.5f, depth * 0.5f};
      tile.size = {tile_w, 1, depth};
      world.add_box(no_body, tile);
    }
    // A building in the middle of every block; streets run along x = k * block_m and z = k * block_m.
    for (int bx = 0; bx < blocks_x; ++bx)
      for (int bz = 0; bz < blocks_z; ++bz) {
        BoxDesc building;
        float height = 8 + static_cast<float>((bx * 7 + bz * 13) % 30);
        building.centre = {(static_cast<float>(bx) + 0.5f) * block_m, height * 0.5f,
                           (static_cast<float>(bz) + 0.5f) * block_m};
        building.size = {block_m - 10, height, block_m - 10};
        building.rotation = Quat::euler_deg({0, static_cast<float>((bx + bz) % 3) * 2.0f, 0});
        world.add_box(no_body, building);
      }
    // Zones at street crossings around the cars' routes.
    for (int i = 0; i < trigger_count; ++i) {
      BoxDesc zone;
      zone.trigger = true;
      zone.centre = {static_cast<float>(2 + i % 10) * block_m, 2,
                     static_cast<float>(2 + (i / 10) * 3) * block_m};  // NOLINT(bugprone-integer-division): grid row
      zone.size = {8, 4, 8};
      world.add_box(no_body, zone);
    }
    // Cars on the streets x = k * block_m, driving north (+Z).
    for (int i = 0; i < vehicle_count; ++i) {
      BodyDesc d;
      d.mass = 1200;
      d.drag = 0.01f;
      d.pose = {{static_cast<float>(2 + i) * block_m, 0.1f, 2 * block_m - 20}, {}};
      BodyId car = world.create_body(d);
      BoxDesc chassis;
      chassis.centre = {0, 0.85f, 0};
      chassis.size = {1.8f, 0.8f, 4.2f};
      world.add_box(car, chassis);
      VehicleId v = world.create_vehicle(car);
      world.set_max_speed_kmh(v, 80);
      cars.push_back(car);
      vehicles.push_back(v);
      starts.push_back(d.pose);
    }
  }

  void reset() {
    for (int i = 0; i < vehicle_count; ++i) {
      world.set_pose(cars[static_cast<std::size_t>(i)], starts[static_cast<std::size_t>(i)]);
      world.set_velocity(cars[static_cast<std::size_t>(i)], {});
      world.set_angular_velocity(cars[static_cast<std::size_t>(i)], {});
    }
  }

  // Weaves gently along its street, as an AI driver would, instead of ending in a wall.
  void drive(int step) {
    for (std::size_t i = 0; i < cars.size(); ++i) {
      Pose p = world.get_pose(cars[i]);
      float lane =
          starts[i].position.x + 2.5f * std::sin(static_cast<float>(step) * 0.02f + static_cast<float>(i));
      float heading = p.rotation.rotate({0, 0, 1}).x;
      float steer = std::clamp(0.15f * (lane - p.position.x) - 2.0f * heading, -1.0f, 1.0f);
      world.set_controls(vehicles[i], 1, steer, 0, false);
    }
  }
};

void BM_CityStep(benchmark::State& state) {
  City city;
  int step = 0;
  std::size_t events = 0;
  double slowest_at_cycle_end = 1e9;  // every car still driving when this stays high
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    if (step % steps_before_reset == 0) city.reset();
    city.drive(step);
    city.world.step(step_s);
    events += city.world.events().size();
    ++step;
    if (step % steps_before_reset == steps_before_reset - 1)
      for (VehicleId v : city.vehicles)
        slowest_at_cycle_end = std::min(slowest_at_cycle_end, static_cast<double>(city.world.speed_kmh(v)));
  }
  state.counters["events_per_step"] = benchmark::Counter(static_cast<double>(events) / step);
  state.counters["slowest_kmh"] = slowest_at_cycle_end;
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMicrosecond);

void BM_CityRaycast(benchmark::State& state) {
  City city;
  for (int s = 0; s < 10; ++s) city.world.step(step_s);
  int i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    float x = static_cast<float>(i % 400) * 3.1f;
    auto hit = city.world.raycast({x, 1, 5}, {x + 40, 1, 120});
    benchmark::DoNotOptimize(hit);
    ++i;
  }
}
BENCHMARK(BM_CityRaycast)->Unit(benchmark::kMicrosecond);

// A small level: ground, 100 static boxes, 20 crates, 10 zones and two cars. Everything it made is
// destroyed by `unload`, as a scene load replaces the scene's objects.
struct Level {
  std::vector<BodyId> bodies;
  std::vector<ColliderId> statics;

  void load(PhysicsWorld& w) {
    BoxDesc ground;
    ground.centre = {0, -0.5f, 0};
    ground.size = {400, 1, 400};
    statics.push_back(w.add_box(no_body, ground));
    for (int i = 0; i < 100; ++i) {
      BoxDesc b;
      b.centre = {static_cast<float>(i % 10) * 20 - 100, 4, static_cast<float>(i / 10) * 20 + 20};  // NOLINT(bugprone-integer-division): grid row
      b.size = {8, 8, 8};
      statics.push_back(w.add_box(no_body, b));
    }
    for (int i = 0; i < 10; ++i) {
      BoxDesc zone;
      zone.trigger = true;
      zone.centre = {static_cast<float>(i) * 10 - 50, 2, 0};
      zone.size = {4, 4, 4};
      statics.push_back(w.add_box(no_body, zone));
    }
    for (int i = 0; i < 20; ++i) {
      BodyDesc d;
      d.mass = 10;
      d.pose.position = {static_cast<float>(i) * 3 - 30, 0.5f, -10};
      BodyId crate = w.create_body(d);
      w.add_box(crate, BoxDesc{});
      bodies.push_back(crate);
    }
    for (int i = 0; i < 2; ++i) {
      BodyDesc d;
      d.mass = 1200;
      d.pose.position = {static_cast<float>(i) * 10 - 5, 0.1f, -30};
      BodyId car = w.create_body(d);
      BoxDesc chassis;
      chassis.centre = {0, 0.85f, 0};
      chassis.size = {1.8f, 0.8f, 4.2f};
      w.add_box(car, chassis);
      w.create_vehicle(car);
      bodies.push_back(car);
    }
  }

  void unload(PhysicsWorld& w) {
    for (BodyId b : bodies) w.destroy_body(b);
    for (ColliderId c : statics) w.remove_collider(c);
    bodies.clear();
    statics.clear();
  }
};

void BM_StepAfterReloads(benchmark::State& state) {
  PhysicsWorld world;
  Level level;
  for (std::int64_t i = 1; i < state.range(0); ++i) {
    level.load(world);
    for (int s = 0; s < 5; ++s) world.step(step_s);
    level.unload(world);
  }
  level.load(world);
  // Crates and cars settle; the measured steps then do the same work for every N.
  for (int s = 0; s < 50; ++s) world.step(step_s);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    world.step(step_s);
    benchmark::DoNotOptimize(world.events().size());
  }
}
BENCHMARK(BM_StepAfterReloads)->Arg(1)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
