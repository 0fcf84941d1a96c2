#pragma once
// The monkey: a seeded random player for soak runs. It taps whatever a finger can press now (the
// console's `press` rules, app/tap_target.h) and now and then anywhere on the screen, drives and
// walks at random, switches the network and the ad service's answers (so the buttons' interstitial
// gates and the rewarded videos run), jumps to random levels, reloads the scene it is in, loads
// random scenes of the build order and loses focus. A tap that quits the game is a relaunch: the
// world is cleared, the reflected statics go back to their values at the start and the game boots
// again on the same store. It samples the world's counts and the process's memory every game
// minute and ends with the growth check and the store's audit. The same seed on the same content
// makes the same run.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/soak_sample.h"
#include "app/store_audit.h"
#include "engine/core/value.h"

namespace engine {
struct StaticInfo;
}

namespace app {

class GameHost;

struct MonkeyReport {
  std::uint64_t seed = 0;
  double asked_seconds = 0;  // game time the run was to play
  double game_seconds = 0, wall_seconds = 0;
  std::int64_t frames = 0;
  std::int64_t taps = 0, taps_anywhere = 0, drives = 0, walks = 0, net_changes = 0, focus_losses = 0;
  std::int64_t level_jumps = 0, restarts = 0, scene_loads = 0, relaunches = 0;
  std::uint64_t interstitials = 0, rewarded = 0;
  std::map<std::string, std::int64_t> scenes_loaded;  // by name, every load whatever started it
  std::vector<SoakSample> samples;
  std::vector<WindowGrowth> growth;
  StoreAudit store;
  bool store_checked = false;
  double peak_mb = 0;
  bool played_out() const { return game_seconds >= asked_seconds - 1e-6; }
  // Played to the end, no growth, the store sound.
  bool ok() const;
};

class Monkey {
 public:
  Monkey(GameHost& host, std::uint64_t seed);
  // Plays for `game_seconds` of real game time. `frame` runs one frame and returns false when no
  // more may run (a frame limit); `progress` hears a line every tenth of the run (at most a game
  // hour apart).
  MonkeyReport run(double game_seconds, const std::function<bool()>& frame, std::ostream& progress);

 private:
  std::uint64_t next();
  double uniform(double lo, double hi);
  std::size_t below(std::size_t n);
  void act(MonkeyReport& report);
  void tap_something(MonkeyReport& report);
  void relaunch(MonkeyReport& report);

  GameHost& host_;
  std::uint64_t state_;
  std::uint64_t seed_;
  bool focus_lost_ = false;
  std::vector<std::pair<const engine::StaticInfo*, engine::Value>> launch_statics_;
};

void print_report(const MonkeyReport& report, std::ostream& out);

}  // namespace app
