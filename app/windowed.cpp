#include "app/windowed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "app/console.h"
#include "app/game_host.h"
#include "app/headless.h"
#include "engine/base/log.h"
#include "engine/components/ui_input.h"
#include "engine/window/audio_device.h"
#include "engine/window/screenshot.h"
#include "engine/window/session.h"
#include "engine/window/window.h"
#include "engine/window/window_platform.h"
#include "game/core/player_settings.h"

namespace app {
namespace {

// A scene outside the build order (the dev showcase), named by CITYDRIVE_SCENE as a path under
// content/scenes without ".yaml": it joins the build order and is loaded instead of booting.
bool start_named_scene(GameHost& host, const std::string& name) {
  auto order = host.world().build_order();
  order.push_back({name, name + ".yaml", {}});
  host.world().set_build_order(order);
  const auto serial = host.world().load_serial();
  host.world().load_now(static_cast<int>(order.size()) - 1);
  return host.world().load_serial() != serial && host.failed_scene_files().empty();
}

}  // namespace

int run_windowed(const Options& options) {
  if (options.quiet) engine::log::set_echo(false);
  // The music takes longest to make: start on it while the window opens.
  engine::window::SoundBank::get().start();
  HostSettings settings = host_settings(options);
  // A window runs on the wall clock: the local clock is the system's, not pinned.
  settings.pin_clock = false;
  std::error_code ec;
  if (!std::filesystem::is_directory(settings.content_dir, ec)) {
    std::cerr << "citydrive: no content folder at " << settings.content_dir.string() << "\n";
    return 2;
  }
  if (!options.data_dir.empty()) std::filesystem::create_directories(options.data_dir, ec);

  std::string error;
  engine::window::WindowOptions wo;
  // CITYDRIVE_WINDOW=WxH opens another size (wide and narrow screens, screenshots for the store).
  if (const char* size = std::getenv("CITYDRIVE_WINDOW")) {
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 8192 && h <= 8192) wo.width = w, wo.height = h;
  }
  auto window = engine::window::Window::open(wo, &error);
  if (!window) {
    std::cerr << "citydrive: " << error << "\n";
    return 2;
  }
  // Until the player picks a graphics level, the one that runs smoothly on this renderer.
  const int default_quality = player_settings::default_quality_for(window->renderer_name());
  player_settings::set_default_quality(default_quality);
  if (default_quality != player_settings::kHigh) engine::log::info("graphics: low until a level is chosen (software renderer)");
  auto platform = std::make_unique<engine::window::WindowPlatform>();
  engine::window::WindowPlatform& window_platform = *platform;
  GameHost host(settings, std::move(platform));
  AdSettings ads = host.ad_settings();
  for (const auto& [format, answer] : options.ads) (format == "interstitial" ? ads.interstitial : ads.rewarded) = answer;
  host.set_ad_settings(ads);

  engine::window::Session session(*window, window_platform, host.world());
  if (!session.init(true, &error)) {
    std::cerr << "citydrive: " << error << "\n";
    return 2;
  }
  host.hooks.screenshot = [](const std::filesystem::path& file) -> std::string {
    return engine::window::save_screenshot(file.string()) ? "" : "cannot write " + file.string();
  };
  if (!options.data_dir.empty()) session.screenshot_folder = options.data_dir.string();
  if (const char* overlay = std::getenv("CITYDRIVE_OVERLAY"); overlay && std::string(overlay) == "1")
    session.set_overlay(true);

  const char* env_scene = std::getenv("CITYDRIVE_SCENE");
  const char* scene = !options.scene.empty() ? options.scene.c_str() : env_scene;
  if (scene && *scene && !start_named_scene(host, scene)) {
    std::cerr << "citydrive: the scene " << scene << " did not load\n";
    return 2;
  }
  if (!options.script.empty()) return console::run_script_file(host, options.script, std::cout, std::cerr);
  if (options.console) {
    console::Console c(host, std::cout, std::cerr);
    return c.run(std::cin, "<stdin>", false);
  }

  if (!(scene && *scene) && !host.boot()) return 2;
  // The wall clock drives both clocks; a stall (a dragged window, a debugger) counts as a quarter
  // second at most, so physics does not try to catch up on it.
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (long long n = 0; !host.quitting() && (!options.frames || n < *options.frames); ++n) {
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    host.step(std::clamp(dt, 1e-4, 0.25));
    if (!host.failed_scene_files().empty()) return 2;
  }
  return 0;
}

}  // namespace app
