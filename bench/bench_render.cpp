// Frames of the dev showcase in a real window: 2,000 instanced blocks, cars and props under a
// shadowing sun, and the full UI layer. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
// "still" keeps the sun and the scene still (the shadow map is reused); "moving sun" turns the
// sun a little every frame, so the shadow map is redrawn every frame as in a driving scene.
// BM_HudShowcaseFrame: the HUD showcase (cars driving a loop round a pond, the whole driving HUD):
// its water with the mirrored scene, with the sky alone, and hidden, to show what the water costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_host.h"
#include "app/options.h"
#include "engine/base/log.h"
#include "engine/components/render_data.h"
#include "engine/window/session.h"
#include "engine/window/window.h"
#include "engine/window/window_platform.h"
#include "vehicle/car_camera.h"

namespace {

// A window, the game host and a session with a dev scene loaded; null, with the benchmark
// skipped and the reason given, when any of it fails.
struct SceneRun {
  std::unique_ptr<engine::window::Window> window;
  std::unique_ptr<app::GameHost> host;
  std::unique_ptr<engine::window::Session> session;
};

std::unique_ptr<SceneRun> open_scene(benchmark::State& state, const std::string& scene) {
  engine::log::set_echo(false);
  std::string error;
  engine::window::WindowOptions wo;
  wo.vsync = false;  // measure the frame, not the display's refresh
  auto run = std::make_unique<SceneRun>();
  run->window = engine::window::Window::open(wo, &error);
  if (!run->window) {
    state.SkipWithError(("no window: " + error).c_str());
    return nullptr;
  }
  auto platform = std::make_unique<engine::window::WindowPlatform>();
  engine::window::WindowPlatform& wp = *platform;
  app::HostSettings settings;
  settings.content_dir = app::default_content_dir();
  settings.pin_clock = false;
  run->host = std::make_unique<app::GameHost>(settings, std::move(platform));
  run->session = std::make_unique<engine::window::Session>(*run->window, wp, run->host->world());
  if (!run->session->init(false, &error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  engine::World& world = run->host->world();
  auto order = world.build_order();
  order.push_back({scene, scene + ".yaml", {}});
  world.set_build_order(order);
  world.load_now(static_cast<int>(order.size()) - 1);
  if (!run->host->failed_scene_files().empty()) {
    state.SkipWithError((scene + " did not load").c_str());
    return nullptr;
  }
  return run;
}

void BM_ShowcaseFrame(benchmark::State& state) {
  const bool moving_sun = state.range(0) != 0;
  auto run = open_scene(state, "dev/showcase");
  if (!run) return;
  app::GameHost& host = *run->host;
  engine::window::Session& session = *run->session;
  engine::GameObject* sun = host.world().find_path("/Sun");
  for (int i = 0; i < 30; ++i) host.step(1.0 / 60);  // shaders built, atlases filled
  float yaw = -35;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    if (moving_sun && sun) {
      yaw += 0.05f;
      sun->local().rotation = engine::Quat::euler_deg({48, yaw, 0});
    }
    host.step(1.0 / 60);
  }
  const auto& r = session.report();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = r.draw_calls;
  state.counters["triangles"] = static_cast<double>(r.triangles);
  state.counters["meshes"] = static_cast<double>(r.instances);
  state.counters["casters"] = static_cast<double>(r.casters);
  state.counters["ui_vertices"] = static_cast<double>(r.ui_vertices);
  state.SetLabel(moving_sun ? "moving sun" : "still");
}
BENCHMARK(BM_ShowcaseFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void BM_HudShowcaseFrame(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));  // 0 no water, 1 mirrored scene, 2 sky only
  const bool water = mode != 0;
  auto run = open_scene(state, "dev/hud_showcase");
  if (!run) return;
  app::GameHost& host = *run->host;
  engine::window::Session& session = *run->session;
  if (engine::GameObject* pond = host.world().find_path("/Pond"); pond && !water) pond->set_active(false);
  if (mode == 2) session.scene_renderer().set_reflection_scale(0);
  // The chase camera pulled up and back, so the pond fills much of the view; once the cars are
  // under way, time stands still, so every case draws the same picture.
  if (auto* rig = host.world().find_first<vehicle::CarCamera>()) rig->distance = 22, rig->height = 8;
  for (int i = 0; i < 150; ++i) host.step(1.0 / 60);
  host.world().time().scale = 0;
  for (int i = 0; i < 10; ++i) host.step(1.0 / 60);
  for (auto _ : state) host.step(1.0 / 60);  // NOLINT(clang-analyzer-deadcode.DeadStores)
  const auto& r = session.report();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = r.draw_calls;
  state.counters["triangles"] = static_cast<double>(r.triangles);
  state.counters["meshes"] = static_cast<double>(r.instances);
  state.counters["ui_vertices"] = static_cast<double>(r.ui_vertices);
  state.SetLabel(mode == 0 ? "no water" : mode == 1 ? "water, mirrored scene" : "water, sky only");
}
BENCHMARK(BM_HudShowcaseFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
