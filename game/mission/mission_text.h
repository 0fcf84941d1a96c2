#pragma once
// The words the mission scripts put on their labels, by key from the text tables.
#include "engine/components/text_table.h"

namespace mission_text {

inline const engine::text::Key drift_total{"drift_hud.total"};    // "{}": the banked score
inline const engine::text::Key drift_factor{"drift_hud.factor"};  // "{}": the multiplier

// The completion panels' result line (completion_result.h).
inline const engine::text::Key result_time{"panels.result.time"};                // "{}": the run's time
inline const engine::text::Key result_time_best{"panels.result.time_best"};      // the run's time, the best
inline const engine::text::Key result_new_best{"panels.result.new_best"};        // the run's time
inline const engine::text::Key result_drift{"panels.result.drift"};              // the score, the best
inline const engine::text::Key result_drift_new_best{"panels.result.drift_new_best"};  // the score

}  // namespace mission_text
