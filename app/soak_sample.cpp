/*
 * Reads a running game's world and process memory into one sample, and judges a series of such
 * samples for growth. Process memory comes from the text of /proc/self/status, and the other
 * figures from the world and its physics system. The comparison takes the largest value of each
 * measure in an early and a late window, so a passing dip or the order within a window does not
 * matter. The two halves meet only in the samples, which must be passed oldest first.
 */
#include "app/soak_sample.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/game_host.h"
#include "engine/bodies/physics_scene.h"
#include "engine/core/object.h"

namespace app {
namespace {

// A line "Key:   1234 kB" of /proc/self/status, in MB.
double status_mb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    // The colon in the prefix makes the key match whole, and rfind from position 0 tests only the
    // start of the line.
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    double kb = 0;
    in >> kb;
    return kb / 1024.0;
  }
  // Reached when the file cannot be opened or has no such key, so 0 means unknown.
  return 0;
}

using Measure = double (*)(const SoakSample&);
struct Named {
  const char* name;
  Measure get;
};
// The measures compared scene by scene; a new count in SoakSample is judged only once it has a row
// here. The lambdas capture nothing, which lets them convert to the plain function pointer.
const Named kCounts[] = {
    {"objects", [](const SoakSample& s) { return double(s.objects); }},
    {"bodies", [](const SoakSample& s) { return double(s.bodies); }},
    {"colliders", [](const SoakSample& s) { return double(s.colliders); }},
    {"vehicles", [](const SoakSample& s) { return double(s.vehicles); }},
    {"bullet objects", [](const SoakSample& s) { return double(s.bullet_objects); }},
    {"sequences", [](const SoakSample& s) { return double(s.sequences); }},
    {"delayed calls", [](const SoakSample& s) { return double(s.delayed_calls); }},
};

// Counts the object itself and, by recursion, its descendants, active or not.
std::size_t subtree_size(const engine::GameObject& o) {
  std::size_t n = 1;
  for (const engine::GameObject* child : o.children()) n += subtree_size(*child);
  return n;
}

// Only roots are asked whether they persist; what hangs below a persistent root counts as kept
// with it.
std::size_t kept_object_count(const engine::World& w) {
  std::size_t n = 0;
  for (const engine::GameObject* root : w.roots())
    if (root->persistent()) n += subtree_size(*root);
  return n;
}

}  // namespace

double peak_rss_mb() { return status_mb("VmHWM"); }

// The feature test is nested because a compiler without __has_feature could not parse it in a
// single condition.
bool memory_judged() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

SoakSample take_sample(GameHost& host) {
  engine::World& w = host.world();
  SoakSample s;
  s.game_seconds = w.time().real;
  s.scene = w.scene_name();
  // The cap keeps the unsigned subtraction on the next line from wrapping round to a huge count.
  s.kept_objects = std::min(kept_object_count(w), w.object_count());
  s.objects = w.object_count() - s.kept_objects;
  // Without a physics system the four body counts keep their default of 0.
  if (auto* physics = w.find_system<engine::PhysicsScene>()) {
    const auto c = physics->bodies().counts();
    s.bodies = c.bodies;
    s.colliders = c.colliders;
    s.vehicles = c.vehicles;
    s.bullet_objects = c.bullet_objects;
  }
  s.sequences = w.live_sequences();
  s.delayed_calls = w.pending_invokes();
  s.rss_mb = status_mb("VmRSS");
  return s;
}

std::vector<WindowGrowth> compare_windows(const std::vector<SoakSample>& samples, double window,
                                          const GrowthTolerance& tol) {
  std::vector<WindowGrowth> out;
  const std::size_t n = samples.size();
  if (n < 2) return out;
  // At least one sample per window and at most half of them, so the windows never overlap. Ten
  // samples at 0.25 give 2.5, cut to 2: samples 0 and 1 against 8 and 9.
  const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(n * window), 1, n / 2);
  // With a share of 0.02 and a slack of 4, a first value of 100 allows up to 106; the slack is
  // what lets a count that began at 0 rise a little.
  auto within = [](double first, double last, double share, double slack) { return last <= first * (1 + share) + slack; };

  for (const Named& m : kCounts) {
    // The optionals tell a scene that was never met in a window from one whose count there was 0.
    std::map<std::string, std::pair<std::optional<double>, std::optional<double>>> by_scene;
    for (std::size_t i = 0; i < k; ++i) {
      auto& first = by_scene[samples[i].scene].first;
      first = std::max(first.value_or(0), m.get(samples[i]));
    }
    for (std::size_t i = n - k; i < n; ++i) {
      auto& last = by_scene[samples[i].scene].second;
      last = std::max(last.value_or(0), m.get(samples[i]));
    }
    for (const auto& [scene, pair] : by_scene) {
      if (!pair.first || !pair.second) continue;
      WindowGrowth g{std::string(m.name) + " in " + (scene.empty() ? "(no scene)" : scene), *pair.first, *pair.second};
      g.ok = within(g.first, g.last, tol.count_share, tol.count_slack);
      out.push_back(g);
    }
  }
  // Over the whole run: the same kept objects go from scene to scene.
  auto whole_run = [&](const char* name, double (*get)(const SoakSample&)) {
    // Starting from 0 is enough for a maximum, as these measures are never negative.
    WindowGrowth g{name, 0, 0};
    for (std::size_t i = 0; i < k; ++i) g.first = std::max(g.first, get(samples[i]));
    for (std::size_t i = n - k; i < n; ++i) g.last = std::max(g.last, get(samples[i]));
    return g;
  };
  WindowGrowth kept = whole_run("kept objects", [](const SoakSample& s) { return double(s.kept_objects); });
  kept.ok = within(kept.first, kept.last, tol.count_share, tol.count_slack);
  out.push_back(kept);
  WindowGrowth rss = whole_run("resident MB", [](const SoakSample& s) { return s.rss_mb; });
  rss.judged = memory_judged();
  // An unjudged figure passes whatever its growth, but is still reported with both values.
  rss.ok = !rss.judged || within(rss.first, rss.last, tol.memory_share, tol.memory_slack_mb);
  out.push_back(rss);
  return out;
}

}  // namespace app
