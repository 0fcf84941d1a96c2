#include "app/headless.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/autopilot_run.h"
#include "app/console.h"
#include "app/stop_signals.h"
#include "engine/base/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/prefs_tool.h"

namespace app {
namespace {

// A data folder given on the command line is made when missing; the default one makes itself.
bool ready_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!engine::create_private_dirs(dir, ec)) {
    std::cerr << "citydrive: cannot make the data folder " << dir.string() << ": " << ec.message() << "\n";
    return false;
  }
  return true;
}

}  // namespace

HostSettings host_settings(const Options& options) {
  HostSettings s;
  s.content_dir = options.content_dir.empty() ? default_content_dir() : options.content_dir;
  s.data_dir = options.data_dir.empty() ? engine::default_data_dir() : options.data_dir;
  s.online = options.online;
  if (options.dt) s.dt = *options.dt;
  return s;
}

int run_headless(const Options& options) {
  if (options.quiet) engine::log::set_echo(false);
  HostSettings settings = host_settings(options);
  std::error_code ec;
  if (!std::filesystem::is_directory(settings.content_dir, ec)) {
    std::cerr << "citydrive: no content folder at " << settings.content_dir.string() << "\n";
    return 2;
  }
  if (!options.data_dir.empty() && !ready_data_dir(options.data_dir)) return 2;
  catch_stop_signals();
  GameHost host(settings);
  quit_on_stop_signal(host.world());
  AdSettings ads = host.ad_settings();
  for (const auto& [format, answer] : options.ads) (format == "interstitial" ? ads.interstitial : ads.rewarded) = answer;
  host.set_ad_settings(ads);

  // A script or console cut short by a signal quits the game as its quit call does and ends with
  // the shell's status for the signal: it did not run to its end.
  auto stopped_by_signal = [&](int status) {
    if (stop_signal() == 0) return status;
    if (!host.quitting()) host.quit();
    return 128 + stop_signal();
  };
  if (options.autopilot) return stopped_by_signal(run_plan(host, options.script, std::cout, std::cerr));
  if (!options.script.empty())
    return stopped_by_signal(console::run_script_file(host, options.script, std::cout, std::cerr));
  if (options.console) {
    StopAwareInput input_buffer(STDIN_FILENO);
    std::istream input(&input_buffer);
    console::Console c(host, std::cout, std::cerr);
    return stopped_by_signal(c.run(input, "<stdin>", false));
  }

  // The game itself, paced to the wall clock like a window would be, until it quits.
  if (!host.boot()) return 2;
  using clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(host.dt()));
  auto next = clock::now();
  for (long long n = 0; !host.quitting() && (!options.frames || n < *options.frames); ++n) {
    host.step();
    if (!host.failed_scene_files().empty()) return 2;
    if (options.frames) continue;  // a bounded run goes as fast as it can
    next += step;
    std::this_thread::sleep_until(next);
  }
  return 0;
}

int run_prefs(const Options& options) {
  const std::filesystem::path dir = options.data_dir.empty() ? engine::default_data_dir() : options.data_dir;
  if (!options.data_dir.empty() && !ready_data_dir(dir)) return 2;
  auto store = engine::PrefsStore::open(dir / engine::prefs_file_name);
  return engine::run_prefs_tool(options.prefs_args, *store, std::cout, std::cerr);
}

}  // namespace app
