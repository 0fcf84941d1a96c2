// Traffic and pedestrians in the gameplay scene, headless: the whole city loaded as the game loads
// it, car 0 driving the race route on the AI driver (so it stays in the city for the whole run),
// and one frame (1/60 s) of play. With the argument 0 the scene as it is; with 1 its placeholder
// traffic switched off and the traffic (14 AI cars with their sounds) and the pedestrians (28
// figures) of gameplay/streetlife added round car 0. Target: the frame at most 2 ms.
//   build/release/bench/bench_traffic
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/window/audio_device.h"
#include "game/world/pedestrians.h"
#include "game/world/traffic.h"
#include "vehicle/ai_driver.h"

namespace {

int gameplay_index(engine::World& world) {
  const auto& order = world.build_order();
  auto it = std::find_if(order.begin(), order.end(), [](const auto& e) { return e.name == "Gameplay"; });
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

void TrafficFrame(benchmark::State& state) {
  engine::log::set_echo(false);
  engine::window::register_generated_clips();  // the cars' sounds play, silently, as headless runs do
  app::HostSettings settings;
  settings.content_dir = CITYDRIVE_SOURCE_DIR "/content";
  auto host = std::make_unique<app::GameHost>(settings);
  engine::World& w = host->world();
  int index = gameplay_index(w);
  if (index < 0) {
    state.SkipWithError("no Gameplay scene");
    return;
  }
  w.load_now(index);
  engine::GameObject* car = w.find_path("/PlayerCar");
  if (!car) {
    state.SkipWithError("no /PlayerCar in the gameplay scene");
    return;
  }
  auto* ai = car->add<vehicle::AiDriver>();
  ai->network = "city";
  ai->road_route = "race";
  ai->target_speed = 70;
  streets::Traffic* traffic = nullptr;
  streets::Pedestrians* people = nullptr;
  if (state.range(0) != 0) {
    if (engine::GameObject* placeholder = w.find_path("/Traffic")) placeholder->set_active(false);
    traffic = w.create_object("StreetTraffic")->add<streets::Traffic>();
    traffic->cars = 14;
    traffic->focus = car;
    people = w.create_object("StreetPeople")->add<streets::Pedestrians>();
    people->people = 28;
    people->focus = car;
  }
  for (int i = 0; i < 600; ++i) host->step();  // ten seconds: the budgets fill
  for (auto _ : state) host->step();  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
  state.counters["cars"] = traffic ? traffic->driving() : 0;
  state.counters["people"] = people ? people->walking() : 0;
  state.counters["objects"] = static_cast<double>(w.object_count());
}
BENCHMARK(TrafficFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
