#pragma once
// Restarts in a row: the scene that runs is loaded again N times, each left to settle for a few
// seconds of game time, and after each the world's counts, the process's memory and how long the
// load's frame took are noted. The first tenth of the restarts is compared with the last: none of
// them may grow.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/soak_sample.h"

namespace app {

class GameHost;

struct RestartSoakReport {
  std::string scene;
  int restarts = 0;
  double settle_seconds = 0, wall_seconds = 0;
  std::vector<SoakSample> samples;  // one a restart, once it settled
  std::vector<double> load_ms;      // the wall time of each restart's load frame
  std::vector<WindowGrowth> growth;
  double first_load_ms = 0, last_load_ms = 0;  // medians of the first and last tenth
  bool load_ok = true;
  double peak_mb = 0;
  bool ok() const;
};

// `frame` runs one frame and returns false when no more may run. Returns what it saw; an empty
// scene name when no scene runs.
RestartSoakReport soak_restarts(GameHost& host, int restarts, double settle_seconds,
                                const std::function<bool()>& frame);
void print_report(const RestartSoakReport& report, std::ostream& out);

}  // namespace app
