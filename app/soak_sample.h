#pragma once
// What a long run is watched by: counts of what lives in the world and the process's memory,
// sampled as it goes, and the check that none of them grows without bound, made by comparing
// the first window of the samples with the last.
#include <cstddef>
#include <string>
#include <vector>

namespace app {

class GameHost;

struct SoakSample {
  double game_seconds = 0;  // real (unscaled) game time
  std::string scene;
  // The scene's own objects, and those under the roots kept across scene loads (the ad service's
  // view, the singletons), which a scene met before they were made would not have held.
  std::size_t objects = 0, kept_objects = 0;
  std::size_t bodies = 0, colliders = 0, vehicles = 0, bullet_objects = 0;
  std::size_t sequences = 0, delayed_calls = 0;
  double rss_mb = 0;  // resident now
};

SoakSample take_sample(GameHost& host);
// The process's peak resident memory so far, MB (0 where /proc cannot tell).
double peak_rss_mb();

// One measure, first window against last: the largest value in each, per scene for the world's
// counts (a menu holds less than the city) and over the whole run for the kept objects and memory.
struct WindowGrowth {
  std::string measure;  // "objects in Gameplay", "bodies in Gameplay", ...; "kept objects", "resident MB"
  double first = 0, last = 0;
  bool ok = true;  // last within the tolerance of first
  // False for memory in an AddressSanitizer build, whose quarantine holds freed blocks back: the
  // figures are shown, the verdict not taken (ok stays true).
  bool judged = true;
};

// Whether this build can judge its own resident memory (not under AddressSanitizer).
bool memory_judged();

struct GrowthTolerance {
  double count_share = 0.02;  // a count may end this share above its first window
  double count_slack = 4;     // and this many more
  double memory_share = 0.10;
  double memory_slack_mb = 24;
};

// `window` is the share of the samples in each window (a quarter by default). Scenes met in only
// one of the windows are left out.
std::vector<WindowGrowth> compare_windows(const std::vector<SoakSample>& samples, double window = 0.25,
                                          const GrowthTolerance& tolerance = {});

}  // namespace app
