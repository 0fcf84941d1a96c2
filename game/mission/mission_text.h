#pragma once
// The words the mission scripts put on their labels, by key from the text tables.
#include "engine/components/text_table.h"

namespace mission_text {

inline const engine::text::Key drift_total{"drift_hud.total"};    // "{}": the banked score
inline const engine::text::Key drift_factor{"drift_hud.factor"};  // "{}": the multiplier

}  // namespace mission_text
