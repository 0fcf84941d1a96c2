#pragma once
// The player's settings as the game plays them: read from the store (settings_keys.h) and put
// where they act, for the rest of the run: the window's graphics (engine::graphics_settings), the
// street life's budgets (streets::street_life), the key bindings, the steering feel and automatic
// throttle (vehicle::settings) and the audio buses. The host applies them at launch and the
// settings panel after each change, so they hold in every scene from its start.
#include <string>
#include <string_view>

namespace player_settings {

inline constexpr int kLow = 0, kMedium = 1, kHigh = 2;

// What a quality level switches.
struct Preset {
  bool shadows;
  float shadow_distance;  // m
  float draw_distance;    // m
  float far_mesh_distance;  // m: past this, the plainer far versions of buildings and houses
  float render_scale;     // of the window's pixels on each side
  bool mirror;            // water reflects the scene
  bool pixel_lighting;    // lighting per pixel (off: per vertex, the cheap path)
  float traffic;          // share of the traffic budget
  float pedestrians;      // share of the pedestrian budget
};
// Any number is taken to the nearest level (below low: low; above high: high).
Preset preset(int quality);

// The level a player who has chosen none plays at: high, unless the window draws in software (a
// machine without a graphics chip), where high runs at a fraction of low's frame rate.
int default_quality_for(std::string_view renderer);
void set_default_quality(int quality);

// Stored values with their defaults and limits.
int quality();               // kLow..kHigh; the default above while none is stored
int fps_cap();               // 0 (none) or 15..240
bool fullscreen();
float steer_sensitivity();   // 0.5..2
float steer_dead_zone();     // 0..0.3
bool auto_throttle();
float engine_volume();       // 0..1
// The music and effects buses follow the menu's sliders once used, full volume before.
float music_volume();
float effects_volume();

void apply_graphics();
void apply_controls();  // bindings, steering feel, automatic throttle
void apply_sound();
// The language of the game's words: a table's name in content/text ("en" until one is chosen).
std::string language();
void apply_text();
// The window's own fullscreen keys (F11, Alt+Enter) store "Fullscreen" as the settings panel does.
void keep_window_changes();
void apply_all();  // all of the above

}  // namespace player_settings
