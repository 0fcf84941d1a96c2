#pragma once
// What the 3D view may spend on a frame: how far it draws, its shadows, the water's mirror and
// its lighting. The window front end hands these to the scene renderer (and draws the view
// smaller itself at a render scale below 1); a quality preset is one set of these values.

namespace engine::render {

struct RenderSettings {
  // Metres from the eye past which nothing is drawn. Over the last `draw_fade` of it (a fraction)
  // things fade into the sky behind them, so the edge never shows as a cut. 0: no limit but the
  // fog's and the camera's far plane.
  float draw_distance = 360;
  float draw_fade = 0.3f;
  // Past this distance meshes with a far version (engine::gen::far_mesh_name) are drawn with it,
  // and past the distant one with the far version's own far version where it has one.
  float far_mesh_distance = 70;
  float distant_mesh_distance = 160;
  bool shadows = true;
  float shadow_distance = 80;  // metres across the sun's box round what the camera looks at
  int shadow_map_size = 1024;  // pixels a side
  // The water's mirror image of the scene; off, water reflects the sky alone. Its size against the
  // 3D view's, and how near the water must come to the eye for the mirror to be drawn.
  bool water_mirror = true;
  float mirror_scale = 0.5f;
  float mirror_distance = 220;
  // Lighting and haze worked out per pixel: the sun's highlights and shadows. Off, they are worked
  // out per vertex and a pixel only mixes its colour with the fog (no shadows, no highlights).
  bool pixel_lighting = true;
};

}  // namespace engine::render
