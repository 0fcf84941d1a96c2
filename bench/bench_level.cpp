// A whole level, headless, as the game plays it: the launch through the privacy notice and the
// menu (not timed), then the gameplay scene loaded with the level number set and run from its
// first frame through the intro and the play to the level's end, car 0 at full throttle, the
// city's traffic and pedestrians about it. The figure is `x_real_time`: game seconds over wall
// seconds. Target: at least 200x (SuperTuxKart's race without graphics runs at about 93x).
//   build/release/bench/bench_level                  # level 4 to its time-out, level 7 outlasted
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "app/console.h"
#include "app/game_host.h"
#include "engine/base/log.h"

namespace {

struct Level {
  int number;
  const char* end;  // the panel that ends it
  double within;    // game seconds from the scene's start
};
const Level kLevels[] = {{4, "/Panels/FailedPnltime", 60}, {7, "/Panels/completeimage", 90}};

int run(app::GameHost& host, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = app::console::run_script(host, in, "bench.scn", out, err);
  if (status != 0) engine::log::error("{}", err.str());
  return status;
}

void WholeLevel(benchmark::State& state) {
  engine::log::set_echo(false);
  const Level& level = kLevels[state.range(0)];
  double game_seconds = 0, wall_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app::HostSettings settings;
    settings.content_dir = CITYDRIVE_SOURCE_DIR "/content";
    settings.online = false;
    auto host = std::make_unique<app::GameHost>(settings);
    const int launched = run(*host, R"(boot
until /Canvas/PrivacyPolicy.visible == true within 15
press /Canvas/PrivacyPolicy/Card/Accept
until scene == "Mainmenu" within 3
set MainMenu.Levelno )" + std::to_string(level.number) + "\n");
    if (launched != 0) {
      state.SkipWithError("the launch did not reach the menu");
      return;
    }
    const double start = host->world().time().real;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const int played = run(*host, std::string("load Gameplay\nframes 1\ndrive throttle 1\nuntil ") + level.end +
                                      ".visible == true within " + std::to_string(level.within) + "\n");
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game_seconds += host->world().time().real - start;
    state.PauseTiming();
    if (played != 0) {
      state.SkipWithError("the level did not reach its end");
      return;
    }
    host.reset();
    state.ResumeTiming();
  }
  state.counters["game_s"] = game_seconds / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall_seconds > 0 ? game_seconds / wall_seconds : 0;
}
BENCHMARK(WholeLevel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
