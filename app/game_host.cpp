#include "app/game_host.h"

#include "adservice/ad_service.h"
#include "app/scene_setup.h"
#include "engine/base/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/headless_platform.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/prefs_store.h"
#include "engine/window/audio_device.h"
#include "game/core/player_settings.h"
#include "roads/network_library.h"

namespace app {

bool valid_ad_setting(const std::string& format, const std::string& answer) {
  if (format == "interstitial") return answer == "ready" || answer == "none";
  if (format == "rewarded") return answer == "watch" || answer == "close" || answer == "unavailable";
  return false;
}

GameHost::GameHost(HostSettings settings, std::unique_ptr<engine::Platform> platform)
    : settings_(std::move(settings)),
      platform_(platform ? std::move(platform) : std::make_unique<engine::HeadlessPlatform>()),
      prefs_(settings_.data_dir.empty()
                 ? engine::PrefsStore::open_in_memory()
                 : engine::PrefsStore::open(settings_.data_dir / engine::prefs_file_name)),
      dt_(settings_.dt) {
  world_.set_platform(platform_.get());
  world_.set_prefs(prefs_.get());
  if (settings_.online) platform_->set_network_override(settings_.online);
  if (settings_.pin_clock) platform_->set_clock_ticks(engine::local_ticks_now());
  // The world itself sets the quitting flag, commits the store and tells the platform; the host
  // only makes sure nothing written during the quit call is left pending.
  world_.set_quit_handler([this] {
    if (prefs_) prefs_->save();
  });
  // The house ad service is one per process: a new run starts with its calls cleared.
  adservice::service().clear_calls();
  hooks.ad_calls = [] { return adservice::service().calls(); };
  hooks.ad_fill = [](const AdSettings& ads) {
    adservice::Fill& fill = adservice::service().fill;
    adservice::apply_fill_setting(fill, "interstitial", ads.interstitial);
    adservice::apply_fill_setting(fill, "rewarded", ads.rewarded);
  };
  hooks.ad_fill(ads_);
  hooks.drive = [this](const engine::DriveInput& input) {
    engine::input_sources(world_).set_drive(engine::InputSources::console, input);
  };
  // The player's settings hold from the first scene on, in every scene of the run.
  player_settings::apply_all();
  if (!settings_.content_dir.empty()) {
    // Audio sources name the generated sounds; their lengths give headless runs the same timing.
    engine::window::register_generated_clips();
    roads::set_content_dir(settings_.content_dir);
    read_build_order();
  }
}

GameHost::~GameHost() {
  if (prefs_) prefs_->save();
}

void GameHost::read_build_order() {
  SceneSetup setup = setup_scenes(settings_.content_dir);
  setup_errors_ = std::move(setup.errors);
  for (const std::string& e : setup_errors_) engine::log::error("{}", e);
  world_.set_build_order(std::move(setup.build_order));
  if (!setup.loader) return;
  // Noted, so that the console can stop a script whose scene did not load.
  world_.set_scene_file_loader([this, inner = std::move(setup.loader)](const std::string& file) {
    auto build = inner(file);
    if (!build) failed_scene_files_.push_back(file);
    return build;
  });
}

bool GameHost::boot() {
  if (world_.build_order().empty()) {
    engine::log::error("nothing to boot: the build order is empty");
    return false;
  }
  player_settings::apply_all();
  const auto serial = world_.load_serial();
  world_.load_now(0);
  return world_.load_serial() != serial;
}

void GameHost::step() { step(dt_); }

void GameHost::step(double real_seconds) {
  world_.frame(real_seconds);
  ++frames_run_;
  if (hooks.frame_done) hooks.frame_done();
}

void GameHost::set_drive_input(const engine::DriveInput& input) {
  drive_ = input;
  if (hooks.drive) hooks.drive(drive_);
}

void GameHost::set_ad_settings(const AdSettings& settings) {
  ads_ = settings;
  if (hooks.ad_fill) hooks.ad_fill(ads_);
}

std::vector<std::string> GameHost::ad_calls() const {
  if (hooks.ad_calls) return hooks.ad_calls();
  return {};
}

}  // namespace app
