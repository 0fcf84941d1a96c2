// One physics step of a city-sized world: 2,000 static boxes (ground tiles and buildings), seven
// raycast vehicles driving the streets (the four player cars and three others), 50 trigger zones
// on the streets. Target: at most 1 ms per step in Release.
#include "engine/physics/world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
  World world;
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

}  // namespace

BENCHMARK_MAIN();
