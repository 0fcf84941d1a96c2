// The gameplay scene headless, as the game runs it: loading the whole city (scene files, the road
// network, streets, districts, colliders) and one frame of play with car 0 under full throttle and
// the traffic driving the network's routes.
//   build/release/bench/bench_gameplay
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/components/input_sources.h"

namespace {

int gameplay_index(engine::World& world) {
  const auto& order = world.build_order();
  auto it = std::find_if(order.begin(), order.end(), [](const auto& e) { return e.name == "Gameplay"; });
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

app::HostSettings settings() {
  engine::log::set_echo(false);
  app::HostSettings s;
  s.content_dir = CITYDRIVE_SOURCE_DIR "/content";
  return s;
}

// A host with the gameplay scene loaded; null (and the benchmark skipped) when there is none.
std::unique_ptr<app::GameHost> in_gameplay(benchmark::State& state) {
  auto host = std::make_unique<app::GameHost>(settings());
  int index = gameplay_index(host->world());
  if (index < 0) {
    state.SkipWithError("no Gameplay scene");
    return nullptr;
  }
  host->world().load_now(index);
  return host;
}

// A load of the scene after a first one: the scene files are cached as the game caches them, the
// city is built anew.
void BM_LoadGameplay(benchmark::State& state) {
  auto host = in_gameplay(state);
  if (!host) return;
  int index = host->world().scene_index();
  for (auto _ : state) {
    host->world().load_now(index);
    benchmark::DoNotOptimize(host->world().object_count());
  }
  state.counters["objects"] = static_cast<double>(host->world().object_count());
}
BENCHMARK(BM_LoadGameplay)->Unit(benchmark::kMillisecond)->Iterations(10);

// The very first load of a run, scene files read and checked from disk and the network parsed.
void BM_FirstLoadGameplay(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<app::GameHost>(settings());
    int index = gameplay_index(host->world());
    state.ResumeTiming();
    host->world().load_now(index);
    benchmark::DoNotOptimize(host->world().object_count());
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLoadGameplay)->Unit(benchmark::kMillisecond)->Iterations(5);

// One headless frame (1/60 s) of play.
void BM_GameplayFrame(benchmark::State& state) {
  auto host = in_gameplay(state);
  if (!host) return;
  engine::DriveInput gas;
  gas.throttle = 1;
  engine::input_sources(host->world()).set_drive(engine::InputSources::console, gas);
  for (int i = 0; i < 120; ++i) host->step();  // settled on its wheels and under way
  for (auto _ : state) host->step();
  state.counters["objects"] = static_cast<double>(host->world().object_count());
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMillisecond)->Iterations(1800);

}  // namespace

BENCHMARK_MAIN();
