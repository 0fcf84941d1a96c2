/*
 * Holds the process-wide graphics settings with their fullscreen listener, and derives the view
 * distance and fog density from the chosen numbers.
 */
#include "engine/core/graphics_settings.h"

#include <algorithm>
#include <cmath>

namespace engine {

GraphicsSettings& graphics_settings() {
  static GraphicsSettings s;
  return s;
}

std::function<void(bool)>& fullscreen_listener() {
  static std::function<void(bool)> listener;
  return listener;
}

void set_fullscreen_from_window(bool on) {
  if (graphics_settings().fullscreen == on) return;
  graphics_settings().fullscreen = on;
  if (fullscreen_listener()) fullscreen_listener()(on);
}

float draw_distance_at_height(float draw_distance, float eye_height) {
  // Written as a negation so that NaN, like zero and below, comes back unchanged.
  if (!(draw_distance > 0)) return draw_distance;
  constexpr float street_level = 20, reach_per_metre = 3;
  // With 200 chosen, an eye at 50 m gets 200 + 3 * 30 = 290; a choice above the default is never
  // cut.
  const float full = std::max(draw_distance, GraphicsSettings{}.draw_distance);
  return std::min(full, draw_distance + reach_per_metre * std::max(0.0f, eye_height - street_level));
}

float fog_density_for(float draw_distance, float scene_density) {
  if (!(draw_distance > 0)) return scene_density;
  // exp(-(d * x)^2) = 0.05 at the far plane: d = sqrt(-ln 0.05) / x, about 1.73 / x.
  const float needed = std::sqrt(-std::log(0.05f)) / draw_distance;
  return std::max(scene_density, needed);
}

}  // namespace engine
