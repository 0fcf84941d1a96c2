/*
 * Writes menu choices straight into the shared settings(), where other code reads them.
 */
#include "vehicle/track_menu.h"

#include <algorithm>

#include "vehicle/presets.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {

// Clamping before the cast keeps the enum valid: 7 becomes 2.
void TrackMenu::inputmode(int mode) { settings().input_mode = static_cast<InputMode>(std::clamp(mode, 0, 2)); }

void TrackMenu::behaviour(int preset) {
  settings().behaviour_preset = std::clamp(preset, 0, preset_count - 1);
  // Uses the clamped preset, so the two settings agree.
  settings().behaviour_override = settings().behaviour_preset != grip_preset;
}

namespace {
const engine::Registration<TrackMenu> menu_type("TrackMenu", [](auto& t) {
  t.handler("inputmode", &TrackMenu::inputmode);
  t.handler("behaviour", &TrackMenu::behaviour);
});
}  // namespace

}  // namespace vehicle
