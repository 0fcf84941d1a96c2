#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI aware, with a
// fullscreen toggle. Sizes come in two units: window points (what SDL's mouse events use) and
// drawable pixels (what GL renders); pixel_scale() converts.
#include <memory>
#include <string>

#include "engine/base/math.h"

struct SDL_Window;

namespace engine::window {

struct WindowOptions {
  int width = 1280, height = 720;  // points
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // for tests that only read pixels back
  std::string title = "citydrive";
};

class Window {
 public:
  // Null when there is no display or no GL 3.3 context; `error` gets one line saying why.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  int pixel_width() const;
  int pixel_height() const;
  float pixel_scale() const;  // drawable pixels per window point
  Vec2 points_to_pixels(float x, float y) const;

  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
  void swap();
  bool vsync() const { return vsync_; }
  const std::string& renderer_name() const { return renderer_; }

  // The window that the screenshot function reads; set by the front end's loop.
  static Window* active();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
  std::string renderer_;
};

// True when SDL can reach a real display (X11 or Wayland), without opening a window.
bool display_available(std::string* why);

}  // namespace engine::window
