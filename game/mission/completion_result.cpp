/*
 * Each enabling clears the line and written_, then on_frame gathers a Run and writes the text
 * describe() picks for it. In a mission level it tries again every frame until the recorder has a
 * time; in free roam, level 0, it writes on the first frame.
 */
#include "game/mission/completion_result.h"

#include <cmath>

#include "game/analytics/play_record.h"
#include "game/analytics/play_recorder.h"
#include "game/mission/drift_manager.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/play_stats.h"
#include "game/mission/mission_text.h"

std::string CompletionResult::describe(const Run& run) {
  if (run.level == 0) {
    if (run.drift_score <= 0) return "";
    // The stored best may lag behind this drift: with 500 stored and 700 scored, best becomes 700
    // and the line reports a new best, or with recording off gives 700 as both score and best.
    const int best = std::max(run.best_drift, run.drift_score);
    if (run.recording && run.drift_score >= best) return mission_text::result_drift_new_best({std::to_string(run.drift_score)});
    return mission_text::result_drift({std::to_string(run.drift_score), std::to_string(best)});
  }
  if (!run.seconds) return "";
  const std::string time = race_time(*run.seconds);
  // The record already includes this run, so a best within a thousandth of the run's time is taken
  // as set by it; 62.5 against a best of 60 shows both times.
  if (run.recording && run.best_seconds && std::fabs(*run.best_seconds - *run.seconds) < 1e-3f)
    return mission_text::result_new_best({time});
  if (run.best_seconds) return mission_text::result_time_best({time, race_time(*run.best_seconds)});
  return mission_text::result_time({time});
}

void CompletionResult::on_enable() {
  written_ = false;
  if (auto* t = line.get()) t->text.clear();
}

void CompletionResult::on_frame() {
  if (written_) return;
  Run run;
  run.level = MainMenu::Levelno;
  run.recording = play_record::enabled();
  if (run.level == 0) {
    const auto drifts = object().world().find_all(engine::type_of<DriftManager>(), true);
    if (!drifts.empty()) run.drift_score = static_cast<int>(std::lround(static_cast<DriftManager*>(drifts.front())->totalScore));
    run.best_drift = play_record::totals().best_drift;
  } else {
    // The recorder counts the win in the frame after the panel came up.
    auto* r = static_cast<PlayRecorder*>(object().world().find_first(engine::type_of<PlayRecorder>()));
    if (!r || !r->won_seconds()) return;
    run.seconds = r->won_seconds();
    run.best_seconds = play_record::level(run.level).best_seconds;
  }
  written_ = true;
  if (auto* t = line.get()) t->text = describe(run);
}

namespace {
const engine::Registration<CompletionResult> completion_result_type("CompletionResult", [](auto& t) {
  t.field("line", &CompletionResult::line).required();
});
}  // namespace
