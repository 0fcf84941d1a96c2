// How the engine core's costs grow with the size of a city: each should stay linear.
//   build/release/bench/bench_engine_scaling
//   BM_EndSequencesOfOwners/N   N owners with one live sequence each; every owner ends its own
//   BM_TeardownRoots/N          N root objects destroyed together at the end of a frame
//   BM_FramePerScript/N         a frame of N objects of which every tenth carries a ticking script;
//                               `per_script` is the frame's cost divided by the scripts
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

class Sleeper : public engine::Component {
 public:
  engine::Sequence forever() {
    for (;;) co_await engine::wait_seconds(3600);
  }
};
const engine::Registration<Sleeper> sleeper_type("ScalingSleeper", [](auto&) {});

class Turner : public engine::Component {
 public:
  float angle = 0;
  int ticks = 0;
  void on_frame() override {
    angle += 0.01f;
    ++ticks;
  }
};
const engine::Registration<Turner> turner_type("ScalingTurner", [](auto&) {});

void BM_EndSequencesOfOwners(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    std::vector<Sleeper*> owners;
    for (int i = 0; i < n; ++i) {
      auto* s = world->create_object("Owner" + std::to_string(i))->add<Sleeper>();
      s->start(s->forever());
      owners.push_back(s);
    }
    state.ResumeTiming();
    for (Sleeper* s : owners) s->stop_all_sequences();
    state.PauseTiming();
    if (world->live_sequences() != 0) state.SkipWithError("sequences left running");
    world.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_EndSequencesOfOwners)->Arg(5000)->Arg(15000)->Arg(45000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TeardownRoots(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    std::vector<engine::GameObject*> roots;
    roots.reserve(n);
    for (int i = 0; i < n; ++i) roots.push_back(world->create_object("Root"));
    for (engine::GameObject* r : roots) world->destroy(r);
    state.ResumeTiming();
    world->frame(1.0 / 60);
    state.PauseTiming();
    if (world->object_count() != 0) state.SkipWithError("objects left");
    world.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_TeardownRoots)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

// Districts of 100 objects; names, children and scripts allocated as a scene builds them.
struct Town {
  engine::World world;
  int scripts = 0;
  explicit Town(int objects) {
    int made = 0;
    for (int d = 0; made < objects; ++d) {
      engine::GameObject* district = world.create_object("District" + std::to_string(d));
      if (made++ % 10 == 0) district->add<Turner>(), ++scripts;
      for (int i = 0; i < 99 && made < objects; ++i) {
        engine::GameObject* o = world.create_object("Prop" + std::to_string(i), district);
        o->local().position = {static_cast<float>(i), 0, static_cast<float>(d)};
        if (made++ % 10 == 0) o->add<Turner>(), ++scripts;
      }
    }
    world.frame(1.0 / 60);
  }
};

void BM_FramePerScript(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    town.world.frame(1.0 / 60);
  }
  state.counters["scripts"] = town.scripts;
  state.counters["per_script"] =
      benchmark::Counter(town.scripts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePerScript)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
