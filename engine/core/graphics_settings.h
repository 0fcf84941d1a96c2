#pragma once
// How the player wants the game drawn, for the whole run: the window front end reads it every
// frame (so a change shows at once), the world's builders when a scene starts. Plain numbers, no
// names of the game's: the game's settings fill it in.
#include <functional>

namespace engine {

struct GraphicsSettings {
  bool shadows = true;
  float shadow_distance = 80;  // metres from the eye that cast shadows
  float draw_distance = 360;   // metres: the far plane; the city fades into the sky before it
  float far_mesh_distance = 70;  // metres: past this, meshes that have a far version use it
  float render_scale = 1;      // the 3D view's share of the window's pixels on each side, 0.25..1
  bool mirror = true;          // water reflects the scene (off: the sky alone)
  bool pixel_lighting = true;  // lighting and haze per pixel (off: per vertex, no shadows or highlights)
  int fps_cap = 0;             // frames a second at most; 0: as many as the display takes
  bool fullscreen = false;

  friend bool operator==(const GraphicsSettings&, const GraphicsSettings&) = default;
};

GraphicsSettings& graphics_settings();

// Fullscreen changed from the window's side (F11, Alt+Enter, the window manager): the setting
// takes the new value and the listener hears it, so the game can keep it with the player's other
// settings. The listener does not hear changes made to the settings themselves.
void set_fullscreen_from_window(bool on);
std::function<void(bool fullscreen)>& fullscreen_listener();

// How far an eye `eye_height` metres above the ground sees with the chosen draw distance: as chosen
// at street level, farther from high up (an aerial shot over the city keeps the city in view),
// three metres more for each metre above 20, up to the default draw distance.
float draw_distance_at_height(float draw_distance, float eye_height);

// The fog density (per metre, exp²) that fades what stands at `draw_distance` almost fully into
// the horizon, or `scene_density` when that is thicker already.
float fog_density_for(float draw_distance, float scene_density);

}  // namespace engine
