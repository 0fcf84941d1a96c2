#include "engine/window/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/base/log.h"

// For sanitizer builds: the system's display and GL libraries keep a few allocations for the life
// of the process (D-Bus from SDL, the GL driver); they are not ours to free.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks up
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libX11.so\n";
}

namespace engine::window {

namespace {

// Keeps the GL driver mapped after SDL lets go of it, so that the leak checker can still name it
// at exit (an unloaded library's leftovers cannot be told from ours).
void pin_gl_driver() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash == std::string::npos || line.find("_dri.so") == std::string::npos) continue;
    dlopen(line.substr(slash).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

Window* g_active = nullptr;
int g_video_users = 0;

bool headless_driver(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

bool start_video(std::string* why) {
  if (g_video_users++ > 0) return true;
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool display_named = (display && *display) || (wayland && *wayland);
  if (!forced) {
    // Nothing to reach: say so without SDL probing (and complaining about) every back end.
    if (!display_named) {
      if (why) *why = "no display found (set DISPLAY, or run with --headless)";
      --g_video_users;
      return false;
    }
    if (!(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  // SDL falls back to an off-screen driver when it cannot reach a display; the game wants a real
  // one. A display that is named but not yet taking connections (a virtual one just started on a
  // busy machine) gets a second of grace.
  for (int attempt = 0;; ++attempt) {
    bool up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    std::string sdl_error = up ? "" : SDL_GetError();
    if (up) {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (!headless_driver(driver) || (forced && driver && std::strcmp(forced, driver) == 0)) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (forced || attempt >= 10) {
      if (why) {
        *why = forced ? "cannot start video: " + sdl_error
                      : std::string("cannot reach the display ") + (display && *display ? display : wayland);
      }
      --g_video_users;
      return false;
    }
    SDL_Delay(100);
  }
}

void stop_video() {
  if (--g_video_users == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
}  // namespace

bool display_available(std::string* why) {
  if (!start_video(why)) return false;
  stop_video();
  return true;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches, the mouse as the mouse
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (!start_video(error)) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    stop_video();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    stop_video();
    return nullptr;
  }
  pin_gl_driver();
  SDL_SetWindowMinimumSize(w->window_, 480, 270);
  w->fullscreen_ = options.fullscreen;
  // Adaptive sync where the driver has it, else plain vsync.
  w->vsync_ = options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->renderer_ = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
  log::info("window: {}x{} pixels, {}", w->pixel_width(), w->pixel_height(), w->renderer_);
  if (!g_active) g_active = w.get();
  return w;
}

Window::~Window() {
  if (g_active == this) g_active = nullptr;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    SDL_DestroyWindow(window_);
    stop_video();
  }
}

Window* Window::active() { return g_active; }

int Window::pixel_width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::pixel_height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float Window::pixel_scale() const {
  int points = 0, h = 0;
  SDL_GetWindowSize(window_, &points, &h);
  return points > 0 ? static_cast<float>(pixel_width()) / static_cast<float>(points) : 1.0f;
}

Vec2 Window::points_to_pixels(float x, float y) const {
  float k = pixel_scale();
  return {x * k, y * k};
}

void Window::set_fullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::window
