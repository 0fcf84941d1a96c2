#pragma once
// CompletionResult: the line of a completion panel that says how the mission went, from the play
// record on this device. In a mission level, the time from the start of play to the finish (as
// the play recorder counted it) and the player's best for the level, or that this run is the new
// best; after the drift in free roam, the drift's score and the best drift. Missions pay no
// coins, so the panel shows none. Written once each time the panel comes up, as soon as the
// recorder has the run's time; with nothing to tell the line stays empty.
#include <optional>
#include <string>

#include "engine/components/ui.h"
#include "engine/core/reflect.h"

class CompletionResult : public engine::Component {
 public:
  // The play recorder (the run's time in a mission level) and the drift scoring (the drift's
  // score in free roam) are the scene's, found by their types.
  engine::Ref<engine::Text> line;

  void on_enable() override;
  void on_frame() override;

  // The line for a run of `level`: the run's seconds (none: not known), the best of the level as
  // the record has it after this run, whether the record counts (the player's off switch), the
  // drift's score and the best drift for free roam.
  struct Run {
    int level = 0;
    std::optional<float> seconds, best_seconds;
    bool recording = true;
    int drift_score = 0, best_drift = 0;
  };
  static std::string describe(const Run& run);

 private:
  bool written_ = false;
};
