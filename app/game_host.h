#pragma once
// GameHost: the game as both front ends run it. It owns the world, the platform, the preferences
// store, the scene files and the build order, and steps frames; the headless front end and the
// console drive it directly, the windowed one plugs in its own platform and steps it from its loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/components/input_sources.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace engine {
class PrefsStore;
}

namespace app {

struct HostSettings {
  // Where scenes/build.yaml and the scene files are; empty for a world built in code (tests).
  std::filesystem::path content_dir;
  // Where the store lives; empty keeps the store in memory for this run.
  std::filesystem::path data_dir;
  std::optional<bool> online;  // --net online|offline
  double dt = 1.0 / 60.0;      // the fixed frame step of headless runs
  // Headless runs pin the local clock at launch, so it advances by the frame step like the other
  // clocks and a run is repeatable.
  bool pin_clock = true;
};

// How the house ad service answers, as `--ads` and the console's `ads` set it.
struct AdSettings {
  std::string interstitial = "ready";  // ready | none
  std::string rewarded = "watch";      // watch | close | unavailable
};
// True when FORMAT ANSWER is one of the settings above.
bool valid_ad_setting(const std::string& format, const std::string& answer);

// Where pieces that come later plug in; each is optional.
struct HostHooks {
  // Where the console's held driving inputs go whenever they change (by default the console's
  // part of the input sources, which the vehicle controller reads).
  std::function<void(const engine::DriveInput&)> drive;
  // The ad service: its calls in order, and the answer it should give (the house ad service's by
  // default).
  std::function<std::vector<std::string>()> ad_calls;
  std::function<void(const AdSettings&)> ad_fill;
  // The windowed front end saves the last frame drawn; empty when there is nothing to save.
  std::function<std::string(const std::filesystem::path& file)> screenshot;  // returns an error or ""
  // Called after every frame (the autopilot's pose digest).
  std::function<void()> frame_done;
};

class GameHost {
 public:
  // The platform is the headless one unless a front end brings its own.
  explicit GameHost(HostSettings settings, std::unique_ptr<engine::Platform> platform = nullptr);
  ~GameHost();  // commits the store
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // Problems found while setting up (a build order that cannot be read); the host still runs.
  const std::vector<std::string>& setup_errors() const { return setup_errors_; }

  engine::World& world() { return world_; }
  engine::Platform& platform() { return *platform_; }
  engine::PrefsStore* prefs() { return prefs_.get(); }
  const HostSettings& settings() const { return settings_; }

  // Loads the scene at build index 0 at once, as at launch; false (logged) when it failed.
  bool boot();
  // One frame of the fixed step, or of the given real seconds (the windowed loop's wall clock).
  void step();
  void step(double real_seconds);
  double dt() const { return dt_; }
  void set_dt(double seconds) { dt_ = seconds; }
  std::int64_t frames_run() const { return frames_run_; }
  // Scene files that failed to load (each logged with its errors), in order.
  const std::vector<std::string>& failed_scene_files() const { return failed_scene_files_; }

  // Quitting as the game's own quit call does: the quitting flag, the store committed.
  void quit() { world_.quit(); }
  bool quitting() const { return world_.quitting(); }

  const engine::DriveInput& drive_input() const { return drive_; }
  void set_drive_input(const engine::DriveInput& input);
  const AdSettings& ad_settings() const { return ads_; }
  void set_ad_settings(const AdSettings& settings);
  // The ad service's calls in order.
  std::vector<std::string> ad_calls() const;

  HostHooks hooks;
  // The keys the console's `key` holds down, by scancode name.
  std::set<std::string> held_keys;

 private:
  void read_build_order();

  HostSettings settings_;
  // The platform and the store outlive the world: scripts may still use them while their objects
  // are destroyed.
  std::unique_ptr<engine::Platform> platform_;
  std::unique_ptr<engine::PrefsStore> prefs_;
  engine::World world_;
  std::vector<std::string> setup_errors_;
  double dt_;
  std::int64_t frames_run_ = 0;
  std::vector<std::string> failed_scene_files_;
  engine::DriveInput drive_;
  AdSettings ads_;
};

}  // namespace app
