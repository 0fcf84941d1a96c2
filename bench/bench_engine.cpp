// The engine's frame loop under a city-sized load: 10,000 objects, 1,000 ticking scripts, 500 live
// timed sequences and 100 pending delayed calls.
//   build/release/bench/bench_engine
// Peak memory of the 10,000-object scene: `--peak-memory` prints the resident peak after building it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "engine/core/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;
  int ticks = 0;
  void on_frame() override {
    angle += 0.01f;
    ++ticks;
  }
  void Ping() { ++ticks; }
};
const engine::Registration<Spinner> spinner_type("BenchSpinner", [](auto& t) {
  t.field("angle", &Spinner::angle);
  t.handler("Ping", &Spinner::Ping);
});

class Waiter : public engine::Component {
 public:
  int wakes = 0;
  engine::Sequence forever(double period) {
    for (;;) {
      co_await engine::wait_seconds(period);
      ++wakes;
    }
  }
};
const engine::Registration<Waiter> waiter_type("BenchWaiter", [](auto&) {});

struct City {
  engine::World world;
  std::vector<Spinner*> spinners;
  City() {
    // 100 districts of 100 objects, every tenth carrying a ticking script.
    int made = 0;
    for (int d = 0; d < 100; ++d) {
      engine::GameObject* district = world.create_object("District" + std::to_string(d));
      if (made++ % 10 == 0) spinners.push_back(district->add<Spinner>());
      for (int i = 0; i < 99; ++i) {
        engine::GameObject* o = world.create_object("Prop" + std::to_string(i), district);
        o->local().position = {static_cast<float>(i), 0, static_cast<float>(d)};
        if (made++ % 10 == 0) spinners.push_back(o->add<Spinner>());
      }
    }
    for (int i = 0; i < 500; ++i) {
      auto* w = world.roots()[i % 100]->children()[i % 99]->add<Waiter>();
      w->start(w->forever(0.1 + (i % 29) * 0.1));
    }
    world.frame(1.0 / 60);
  }
  void keep_invokes_pending() {
    // Delayed calls far enough out that 100 stay pending however many frames the benchmark runs.
    while (world.pending_invokes() < 100) spinners[world.pending_invokes()]->invoke("Ping", 1e9);
  }
};

void BM_FrameLoop(benchmark::State& state) {
  City city;
  city.keep_invokes_pending();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    city.world.frame(1.0 / 60);
  }
  state.counters["objects"] = static_cast<double>(city.world.object_count());
  state.counters["scripts"] = static_cast<double>(city.spinners.size());
  state.counters["sequences"] = static_cast<double>(city.world.live_sequences());
  state.counters["invokes"] = static_cast<double>(city.world.pending_invokes());
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peak-memory") == 0) {
    City city;
    city.keep_invokes_pending();
    for (int i = 0; i < 600; ++i) city.world.frame(1.0 / 60);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("objects=%zu peak_rss_mb=%.1f\n", city.world.object_count(), usage.ru_maxrss / 1024.0);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
