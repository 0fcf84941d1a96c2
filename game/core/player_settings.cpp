#include "game/core/player_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/components/audio.h"
#include "engine/components/key_bindings.h"
#include "engine/components/text_table.h"
#include "engine/core/graphics_settings.h"
#include "game/core/settings_keys.h"
#include "game/world/surroundings.h"
#include "vehicle/vehicle_settings.h"

namespace player_settings {
namespace {

float stored_or(const stored::FloatKey& key, float fallback, float low, float high) {
  if (!key.exists()) return fallback;
  float v = key.get();
  return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
}

}  // namespace

Preset preset(int quality) {
  // Low is the one for a two-core machine drawing in software: no shadows, no mirror, lighting
  // per vertex, the city cut at 100 m into fog (downtown, every block past the first rows costs
  // triangles on the game's thread), plain far meshes from 10 m and the distant ones from 20 m
  // (the window frames and sills of a block are most of its triangles, and at these pixels barely
  // show), 40 % of the pixels on each side, a third of the street life.
  static constexpr Preset levels[] = {
      {false, 0, 100, 10, 0.4f, false, false, 0.35f, 0.3f},
      {true, 50, 260, 55, 0.75f, false, true, 0.7f, 0.6f},
      {true, 80, 360, 70, 1.0f, true, true, 1.0f, 1.0f},
  };
  return levels[std::clamp(quality, kLow, kHigh)];
}

namespace {
int g_default_quality = kHigh;
}  // namespace

int default_quality_for(std::string_view renderer) {
  // Mesa's software rasterisers and Google's, as their GL_RENDERER strings name them.
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
    if (renderer.find(software) != std::string_view::npos) return kLow;
  return kHigh;
}

void set_default_quality(int quality) { g_default_quality = std::clamp(quality, kLow, kHigh); }

int quality() {
  return stored::Quality.exists() ? std::clamp(stored::Quality.get(), kLow, kHigh) : g_default_quality;
}

int fps_cap() {
  int cap = stored::FpsCap.get();
  return cap <= 0 ? 0 : std::clamp(cap, 15, 240);
}

bool fullscreen() { return stored::Fullscreen.get() == 1; }
float steer_sensitivity() { return stored_or(stored::SteerSensitivity, 1.0f, 0.5f, 2.0f); }
float steer_dead_zone() { return stored_or(stored::SteerDeadZone, 0.06f, 0.0f, 0.3f); }
bool auto_throttle() { return stored::AutoThrottle.get() == 1; }
float engine_volume() { return stored_or(stored::EngineVolume, 1.0f, 0.0f, 1.0f); }

float music_volume() {
  return stored::Music00.get() == 1.0f ? std::clamp(stored::Music.get(), 0.0f, 1.0f) : 1.0f;
}

float effects_volume() {
  return stored::Sound00.get() == 1.0f ? std::clamp(stored::Sound.get(), 0.0f, 1.0f) : 1.0f;
}

void apply_graphics() {
  const Preset p = preset(quality());
  engine::GraphicsSettings& g = engine::graphics_settings();
  g.shadows = p.shadows;
  g.shadow_distance = p.shadow_distance;
  g.draw_distance = p.draw_distance;
  g.far_mesh_distance = p.far_mesh_distance;
  g.render_scale = p.render_scale;
  g.mirror = p.mirror;
  g.pixel_lighting = p.pixel_lighting;
  g.fps_cap = fps_cap();
  g.fullscreen = fullscreen();
  streets::street_life() = {p.traffic, p.pedestrians};
}

void apply_controls() {
  engine::KeyBindings bindings = engine::KeyBindings::defaults();
  for (int i = 0; i < engine::drive_action_count; ++i) {
    const auto a = static_cast<engine::DriveAction>(i);
    if (std::string key = stored::KeyBinding(a).get(); !key.empty()) bindings.bind_key(a, key);
    if (std::string pad = stored::PadBinding(a).get(); engine::bindable_pad_control(pad)) bindings.bind_pad(a, pad);
  }
  engine::key_bindings() = bindings;
  vehicle::Settings& v = vehicle::settings();
  v.steer_sensitivity = steer_sensitivity();
  // Never set, the controls keep the dead zone their scene gives them.
  v.steer_dead_zone = stored::SteerDeadZone.exists() ? steer_dead_zone() : -1.0f;
  v.auto_throttle = auto_throttle();
}

void apply_sound() {
  engine::set_bus_volume(engine::AudioBus::music, music_volume());
  engine::set_bus_volume(engine::AudioBus::effects, effects_volume());
  engine::set_bus_volume(engine::AudioBus::engine, engine_volume());
}

std::string language() {
  const std::string chosen = stored::Language.get();
  return chosen.empty() ? std::string(engine::text::kEnglish) : chosen;
}

void apply_text() { engine::text::set_language(language()); }

void keep_window_changes() {
  engine::fullscreen_listener() = [](bool on) { stored::Fullscreen.set(on ? 1 : 0); };
}

void apply_all() {
  keep_window_changes();
  apply_graphics();
  apply_controls();
  apply_sound();
  apply_text();
}

}  // namespace player_settings
