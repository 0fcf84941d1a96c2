/*
 * Loads the running scene again and again and judges whether the later restarts cost more than the
 * early ones. Each round of soak_restarts() asks for the load, runs frames until the world's load
 * serial changes, lets the scene settle in game time and takes a sample. When frames stop coming,
 * what was gathered so far is still compared and returned.
 */
#include "app/restart_soak.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "app/game_host.h"

namespace app {
namespace {

double median(std::vector<double> v) {
  // Sorts its own copy, so the caller's order is kept. Of 3, 1, 2 the median is 2; of 4, 1, 2, 3
  // it is 2.5; of nothing, 0.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

bool RestartSoakReport::ok() const {
  // load_ok starts true, so with fewer than two timed loads the load time does not count against
  // the run.
  return load_ok && !scene.empty() &&
         std::all_of(growth.begin(), growth.end(), [](const WindowGrowth& g) { return g.ok; });
}

RestartSoakReport soak_restarts(GameHost& host, int restarts, double settle_seconds,
                                const std::function<bool()>& frame) {
  using clock = std::chrono::steady_clock;
  const auto wall_start = clock::now();
  engine::World& world = host.world();
  RestartSoakReport r;
  r.scene = world.scene_name();
  r.settle_seconds = settle_seconds;
  if (r.scene.empty()) return r;
  for (int i = 0; i < restarts; ++i) {
    if (!world.request_load(r.scene)) break;
    const std::uint64_t serial = world.load_serial();
    bool stopped = false;
    while (world.load_serial() == serial) {
      // The clock starts afresh for each frame, so only the frame in which the serial changed is
      // timed and not the wait before it.
      const auto t0 = clock::now();
      if (!frame()) {
        stopped = true;
        break;
      }
      if (world.load_serial() != serial) r.load_ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    }
    if (stopped) break;
    const double settle_until = world.time().real + settle_seconds;
    while (world.time().real < settle_until)
      if (!frame()) {
        stopped = true;
        break;
      }
    if (stopped) break;
    // Reached only after a full settle, so a stop while settling leaves one more load time than
    // samples.
    r.samples.push_back(take_sample(host));
    ++r.restarts;
  }
  // Windows of a tenth, so that the first and last restarts are compared and not the middle.
  r.growth = compare_windows(r.samples, 0.1);
  // At least one load stands in each group: 40 loads compare four with four, and 5 loads compare
  // one with one.
  const std::size_t k = std::max<std::size_t>(1, r.load_ms.size() / 10);
  // One load cannot be compared with itself. With two or more, a first median of 20 ms allows a
  // last one of up to 20 * 1.5 + 5 = 35 ms; the fixed 5 ms keeps very short loads from failing on
  // small differences.
  if (r.load_ms.size() >= 2) {
    r.first_load_ms = median({r.load_ms.begin(), r.load_ms.begin() + k});
    r.last_load_ms = median({r.load_ms.end() - k, r.load_ms.end()});
    // Wall time on a shared machine moves with the load: growth means well past that noise.
    r.load_ok = r.last_load_ms <= r.first_load_ms * 1.5 + 5;
  }
  r.peak_mb = peak_rss_mb();
  r.wall_seconds = std::chrono::duration<double>(clock::now() - wall_start).count();
  return r;
}

void print_report(const RestartSoakReport& r, std::ostream& out) {
  if (r.scene.empty()) {
    out << "restarts: no scene runs\n";
    return;
  }
  out << fmt::format("restarts: {} restarts of {} in a row, {} s of game time after each, {:.1f} s of wall time\n",
                     r.restarts, r.scene, r.settle_seconds, r.wall_seconds);
  out << fmt::format("restarts: load frame {:.1f} ms (median of the first tenth) -> {:.1f} ms (last tenth)  {}\n",
                     r.first_load_ms, r.last_load_ms, r.load_ok ? "ok" : "GROWS");
  out << fmt::format("restarts: peak memory {:.1f} MB resident\n", r.peak_mb);
  out << "restarts: largest value after the first tenth of the restarts against the last:\n";
  for (const WindowGrowth& g : r.growth)
    out << fmt::format("  {:<32} {:>10.1f} -> {:>10.1f}  {}\n", g.measure, g.first, g.last, !g.judged ? "not judged (AddressSanitizer holds freed memory back)" : g.ok ? "ok" : "GROWS");
  out << (r.ok() ? "restarts: ok\n" : "restarts: FAILED\n");
}

}  // namespace app
