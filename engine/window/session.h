#pragma once
// A windowed session: the window, the renderers, the audio device and the input of one world.
// It takes part in the world's frame as a system: it draws and presents at the render step and
// gathers the window's events at the end of the frame, so they reach the next frame first, in
// the engine's frame order, whoever steps the world (the game loop or a console script).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

struct _SDL_Sensor;  // NOLINT(bugprone-reserved-identifier): SDL's own name for its sensor
typedef struct _SDL_Sensor SDL_Sensor;

#include "engine/core/world.h"
#include "engine/render/frame_compositor.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/window/audio_device.h"
#include "engine/core/graphics_settings.h"
#include "engine/window/keys_and_pad.h"
#include "engine/window/window.h"
#include "engine/window/window_platform.h"

union SDL_Event;

namespace engine::window {

struct FrameReport {
  double frame_ms = 0;      // mean over the last report period
  double worst_ms = 0;
  double fps = 0;
  int draw_calls = 0;       // of the last frame
  long long triangles = 0;
  std::size_t instances = 0;  // meshes drawn after culling
  std::size_t casters = 0;    // meshes (and stand-ins) in the shadow map
  std::size_t ui_vertices = 0;
  long long ui_redrawn_pixels = 0;  // of the UI's layer, in the last frame (the rest was kept)
  long long ui_laid_pixels = 0;     // window pixels the UI's layer was laid over in the last pass
};

// Where a frame's time goes, for development (CITYDRIVE_FRAME_PARTS=1): the driver is made to
// finish each part (glFinish) so its pixels are counted in it, not in the next part that waits.
// Means in milliseconds over the last report period.
struct FrameParts {
  enum Part { clear, view, ui_build, ui_draw, compose, swap, pace, outside, count };
  double ms[count] = {};
  static const char* name(int part);
};

class Session : public System {
 public:
  Session(Window& window, WindowPlatform& platform, World& world);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Shaders, fonts and the audio device; false (with `error`) when the renderer cannot start.
  bool init(bool with_audio, std::string* error);

  // System hooks.
  void render() override;     // draws the frame, presents the one before
  void frame_end() override;  // gathers events for the next frame

  // Draws the frame into the back buffer (screenshots read it there). The window shows it when the
  // next frame is drawn: that frame presents the waiting one (swaps the buffers) just before its
  // first pixels go into the window, so the last pass of one frame is drawn by the driver's
  // threads while the game's thread simulates the next and hands the driver its 3D view.
  void draw_frame();
  // Handles one SDL event as the player's input (tests feed synthetic events here).
  void handle_event(const SDL_Event& e);
  void pump_events();

  // Keyboard and gamepad go to the world's input sources (their keys-and-pad part); these are the
  // latest values, and on_drive hears each change.
  const DriveInput& drive_input() const { return drive_; }
  const WalkInput& walk_input() const { return walk_; }
  std::function<void(const DriveInput&)> on_drive;
  // Esc (a phone's back key, a pad's B or Back): while a field is edited it ends the editing; else this
  // runs when set, else the topmost visible button tagged "Back" is clicked, if any.
  std::function<void()> on_back;
  // F12: where screenshots go (a folder); the default is the current one.
  std::string screenshot_folder = ".";

  bool overlay() const { return overlay_; }
  void set_overlay(bool on) { overlay_ = on; }
  // Logs the overlay's figures about once a second (CITYDRIVE_OVERLAY_LOG=1 turns it on too).
  void set_overlay_log(bool on) { overlay_log_ = on; }
  const FrameReport& report() const { return report_; }
  // On when CITYDRIVE_FRAME_PARTS=1 (or set here): each part of the frame timed, logged with the
  // overlay's figures. Costs the overlap of the game's thread with the driver's.
  void set_frame_parts(bool on) { parts_on_ = on; }
  const FrameParts& frame_parts() const { return parts_report_; }
  render::SceneRenderer& scene_renderer() { return scene_renderer_; }
  // What the 3D view may spend on a frame (engine/render/render_settings.h). Every frame the
  // player's graphics settings (engine/core/graphics_settings.h) overwrite the fields they hold:
  // shadows and their distance, the draw and far-mesh distances, the mirror, the lighting. The
  // render scale is the session's: below 1 it has the view drawn into the compositor's smaller
  // target and stretches it over the window with the UI.
  void set_render_settings(const render::RenderSettings& settings) { scene_renderer_.set_settings(settings); }
  const render::RenderSettings& render_settings() const { return scene_renderer_.settings(); }
  std::int64_t frames_drawn() const { return frames_drawn_; }
  AudioDevice* audio() const { return audio_.get(); }

 private:
  void update_screen_size();
  void update_drive();
  // The player's graphics settings: on the frame about to be drawn, the window, the frame pace.
  void apply_graphics(render::RenderScene& scene);
  void apply_window_settings();
  void pace_frame();
  // A key or pad control for the rebinding screen; true when it was taken.
  bool capture_key(const SDL_Event& e);
  bool capture_pad(const SDL_Event& e);
  void update_text_input();
  void key_down(const SDL_Event& e);
  void back();
  void draw_overlay();
  void account_frame();
  // Swaps the buffers when a drawn frame waits to be shown.
  void present_last_frame();
  // Shows the waiting frame, then binds the window (all of it) to draw this one into.
  void draw_into_window(int width, int height);
  // Ends the running part of the frame (after the driver finished it) and starts the next.
  void part_done(FrameParts::Part part);
  int finger_id(long long sdl_finger);
  Vec2 touch_point(float nx, float ny) const;

  Window& window_;
  WindowPlatform& platform_;
  World& world_;
  render::SceneRenderer scene_renderer_;
  render::UiRenderer ui_;
  render::FrameCompositor compositor_;
  render::RenderScene scene_;
  std::unique_ptr<AudioDevice> audio_;
  bool ready_ = false;

  std::set<std::string> held_keys_;  // by scancode name
  std::optional<bool> fullscreen_applied_;
  std::chrono::steady_clock::time_point paced_until_{};
  DriveInput drive_;
  WalkInput walk_;
  bool mouse_down_ = false;
  SDL_Sensor* accelerometer_ = nullptr;  // a phone's, for tilt steering; none on a desktop
  std::unordered_map<long long, int> fingers_;
  int next_finger_ = 1;
  bool text_input_on_ = false;

  bool overlay_ = false;
  int ui_scene_ = -1;  // the scene whose pictures the UI atlas holds
  bool overlay_log_ = false;
  FrameReport report_;
  std::int64_t frames_drawn_ = 0, frames_presented_ = 0;
  bool frame_waiting_ = false;  // the back buffer holds a frame not yet shown
  std::chrono::steady_clock::time_point last_frame_{}, period_start_{};
  double period_sum_ms_ = 0, period_worst_ms_ = 0;
  int period_frames_ = 0;
  bool parts_on_ = false;
  std::chrono::steady_clock::time_point part_start_{};
  FrameParts parts_sum_, parts_report_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Clicks the topmost visible, interactable button whose object is tagged "Back"; false if none.
bool click_back_button(World& world);

// Milliseconds since the process started (for "first frame within a second of launch").
double milliseconds_since_launch();

}  // namespace engine::window
