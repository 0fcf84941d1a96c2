#include "engine/window/session.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/components/camera.h"
#include "engine/components/input_sources.h"
#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/gen/font.h"
#include "engine/render/gl_util.h"
#include "engine/window/screenshot.h"
#include "engine/window/world_view.h"

namespace engine::window {

double milliseconds_since_launch() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) counts from after the command name's ')'.
  auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  double start_ticks = std::atof(field.c_str());
  std::ifstream up("/proc/uptime");
  double uptime = 0;
  up >> uptime;
  double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (uptime - start_ticks / hz) * 1000.0;
}

bool click_back_button(World& world) {
  Button* top = nullptr;
  ui::for_each_ui_element(world, [&](const ui::UiElement& e) {
    if (!e.object || e.object->tag() != "Back") return;
    if (auto* b = e.object->get<Button>(); b && b->enabled() && b->interactable) top = b;
  });
  if (!top) return false;
  top->click();
  return true;
}

Session::Session(Window& window, WindowPlatform& platform, World& world)
    : window_(window), platform_(platform), world_(world) {
  const char* env = std::getenv("CITYDRIVE_OVERLAY_LOG");
  overlay_log_ = env && *env && std::string(env) != "0";
}

Session::~Session() {
  world_.remove_system(this);
  if (audio_ && audio_output(world_) == audio_.get()) set_audio_output(world_, nullptr);
  set_screenshot_renderer(nullptr);
  if (text_input_on_) SDL_StopTextInput();
  if (accelerometer_) {
    SDL_SensorClose(accelerometer_);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
  }
}

bool Session::init(bool with_audio, std::string* error) {
  if (!scene_renderer_.init(generated_picture) ||
      !ui_.init(gen::FontAtlas::default_path(false), gen::FontAtlas::default_path(true), generated_picture)) {
    if (error) *error = "the renderer's shaders did not build (see the log)";
    return false;
  }
  // The UI layout sizes pictures at their natural size when asked to.
  set_picture_size_lookup([](const std::string& name) -> std::optional<Vec2> {
    const gen::Image* img = cached_picture(name);
    if (!img) return std::nullopt;
    return Vec2{static_cast<float>(img->width), static_cast<float>(img->height)};
  });
  SoundBank::get().register_clips();
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
    if (!accelerometer_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  }
  if (with_audio) {
    audio_ = AudioDevice::open();
    if (audio_) set_audio_output(world_, audio_.get());
  }
  // Gamepads plugged in before launch arrive as device events too, but not on every driver.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) platform_.gamepad_added(i);
  // SDL starts with text input on; it is switched on only while a field is edited.
  SDL_StopTextInput();
  world_.add_system(this);
  set_screenshot_renderer([this] { draw_frame(); });
  update_screen_size();
  ready_ = true;
  return true;
}

void Session::update_screen_size() {
  world_.screen_size = {static_cast<float>(window_.pixel_width()), static_cast<float>(window_.pixel_height())};
}

void Session::draw_frame() {
  if (!ready_) return;
  int w = window_.pixel_width(), h = window_.pixel_height();
  render::frame_stats().reset();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  Color bg = background_colour(world_);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (collect_scene(world_, scene_)) scene_renderer_.render(scene_, w, h);
  ui_.begin(w, h);
  draw_ui(world_, ui_, world_.time().real);
  if (overlay_) draw_overlay();
  report_.ui_vertices = ui_.vertex_count();
  ui_.end();
  report_.draw_calls = render::frame_stats().draw_calls;
  report_.triangles = render::frame_stats().triangles;
  report_.instances = scene_renderer_.drawn_instances();
  report_.casters = scene_renderer_.shadow_instances();
}

void Session::render() {
  update_screen_size();
  draw_frame();
  window_.swap();
  if (audio_) {
    audio_->update(world_.master_volume);
    if (engine::Camera* eye = engine::Camera::active(world_)) audio_->place_listener(eye->object().position(), eye->object().rotation());
  }
  if (frames_drawn_++ == 0) log::info("window: first frame {:.0f} ms after launch", milliseconds_since_launch());
  account_frame();
}

void Session::account_frame() {
  auto now = std::chrono::steady_clock::now();
  if (last_frame_.time_since_epoch().count() != 0) {
    double ms = std::chrono::duration<double, std::milli>(now - last_frame_).count();
    period_sum_ms_ += ms;
    period_worst_ms_ = std::max(period_worst_ms_, ms);
    ++period_frames_;
  } else {
    period_start_ = now;
  }
  last_frame_ = now;
  double period = std::chrono::duration<double>(now - period_start_).count();
  if (period >= 1.0 && period_frames_ > 0) {
    report_.frame_ms = period_sum_ms_ / period_frames_;
    report_.worst_ms = period_worst_ms_;
    report_.fps = period_frames_ / period;
    if (overlay_log_) {
      long rss_kb = 0;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) rss_kb = std::atol(line.c_str() + 6);
      log::info("overlay: {:.1f} fps, frame {:.2f} ms (worst {:.2f}), {} draw calls, {} triangles, {} meshes, {} shadow casters, {} UI vertices, peak RSS {} MB",
                report_.fps, report_.frame_ms, report_.worst_ms, report_.draw_calls, report_.triangles,
                report_.instances, report_.casters, report_.ui_vertices, rss_kb / 1024);
    }
    period_start_ = now;
    period_sum_ms_ = period_worst_ms_ = 0;
    period_frames_ = 0;
  }
}

void Session::draw_overlay() {
  float k = std::max(1.0f, static_cast<float>(window_.pixel_height()) / 720.0f);
  render::Rect box{10 * k, 10 * k, 300 * k, 96 * k};
  ui_.panel(box, {0, 0, 0, 0.62f}, 8 * k);
  render::TextStyle s;
  s.pixel_size = 15 * k;
  s.color = {0.85f, 1, 0.85f, 1};
  s.v = render::VAlign::top;
  s.wrap = false;
  char line[160];
  std::snprintf(line, sizeof line, "%.2f ms  (%.0f fps, worst %.1f ms)", report_.frame_ms, report_.fps, report_.worst_ms);
  ui_.text({box.x + 10 * k, box.y + 8 * k, box.w, 20 * k}, line, s);
  std::snprintf(line, sizeof line, "draw calls %d   triangles %lld", report_.draw_calls, report_.triangles);
  ui_.text({box.x + 10 * k, box.y + 30 * k, box.w, 20 * k}, line, s);
  std::snprintf(line, sizeof line, "%d x %d  %s", window_.pixel_width(), window_.pixel_height(),
                window_.vsync() ? "vsync" : "no vsync");
  ui_.text({box.x + 10 * k, box.y + 52 * k, box.w, 20 * k}, line, s);
  std::snprintf(line, sizeof line, "scene %s", world_.scene_name().c_str());
  ui_.text({box.x + 10 * k, box.y + 74 * k, box.w, 20 * k}, line, s);
}

void Session::frame_end() { pump_events(); }

void Session::pump_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  update_screen_size();
  update_drive();
  update_text_input();
}

int Session::finger_id(long long sdl_finger) {
  auto it = fingers_.find(sdl_finger);
  if (it != fingers_.end()) return it->second;
  return fingers_[sdl_finger] = next_finger_++;
}

Vec2 Session::touch_point(float nx, float ny) const {
  return {nx * static_cast<float>(window_.pixel_width()), ny * static_cast<float>(window_.pixel_height())};
}

void Session::handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      world_.quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world_.notify_focus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ui::cancel_pointers(world_);
        mouse_down_ = false;
        fingers_.clear();
        keys_ = {};
        world_.notify_focus(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) world_.quit();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_screen_size();
      break;
    // The mouse is finger 0; touches synthesised into mouse events are left to the touch path.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
        mouse_down_ = true;
        ui::pointer_down(world_, 0, window_.points_to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) {
        Vec2 at = window_.points_to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        // Hover stands in for tilting the phone on a desktop.
        if (world_.screen_size.x > 0) input_sources(world_).pointer_x = std::clamp(at.x / world_.screen_size.x, 0.0f, 1.0f);
        if (mouse_down_) ui::pointer_move(world_, 0, at);
      }
      break;
    case SDL_SENSORUPDATE:
      // The accelerometer's sideways reading (m/s^2) as g: a phone held in landscape.
      if (SDL_Sensor* sensor = SDL_SensorFromInstanceID(e.sensor.which);
          sensor && SDL_SensorGetType(sensor) == SDL_SENSOR_ACCEL)
        input_sources(world_).tilt = std::clamp(e.sensor.data[1] / SDL_STANDARD_GRAVITY, -1.0f, 1.0f);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
        mouse_down_ = false;
        ui::pointer_up(world_, 0, window_.points_to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
      ui::pointer_down(world_, finger_id(static_cast<long long>(e.tfinger.fingerId)), touch_point(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (fingers_.count(static_cast<long long>(e.tfinger.fingerId)))
        ui::pointer_move(world_, finger_id(static_cast<long long>(e.tfinger.fingerId)), touch_point(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP: {
      auto it = fingers_.find(static_cast<long long>(e.tfinger.fingerId));
      if (it != fingers_.end()) {
        ui::pointer_up(world_, it->second, touch_point(e.tfinger.x, e.tfinger.y));
        fingers_.erase(it);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (InputField* f = ui::focused_input(world_)) f->insert_text(e.text.text);
      break;
    case SDL_KEYDOWN:
      key_down(e);
      [[fallthrough]];
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // Driving keys do not drive while the player types.
      if (down && ui::focused_input(world_)) break;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_UP: case SDL_SCANCODE_W: keys_.up = down; break;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: keys_.down = down; break;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: keys_.left = down; break;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: keys_.right = down; break;
        case SDL_SCANCODE_SPACE: keys_.space = down; break;
        case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: keys_.shift = down; break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      // The pad's B and Back buttons work as Esc does.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) back();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      platform_.gamepad_added(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      platform_.gamepad_removed(e.cdevice.which);
      break;
    default:
      break;
  }
}

void Session::key_down(const SDL_Event& e) {
  if (e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE && e.key.keysym.sym != SDLK_LEFT &&
      e.key.keysym.sym != SDLK_RIGHT)
    return;
  InputField* field = ui::focused_input(world_);
  SDL_Keycode k = e.key.keysym.sym;
  bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
    window_.toggle_fullscreen();
    return;
  }
  if (k == SDLK_F3) {
    overlay_ = !overlay_;
    return;
  }
  if (k == SDLK_F12) {
    std::time_t t = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "citydrive-%Y%m%d-%H%M%S.png", std::localtime(&t));
    save_screenshot(screenshot_folder + "/" + name);
    return;
  }
  if (field) {
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
      field->submit();
      return;
    }
    if (k == SDLK_BACKSPACE) field->backspace();
    if (k == SDLK_LEFT) field->set_caret(field->caret() - 1);
    if (k == SDLK_RIGHT) field->set_caret(field->caret() + 1);
    if (k == SDLK_HOME) field->set_caret(0);
    if (k == SDLK_END) field->set_caret(1 << 30);
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) field->submit();
    return;
  }
  if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) back();
}

void Session::back() {
  if (InputField* field = ui::focused_input(world_)) {
    field->submit();
    return;
  }
  if (on_back)
    on_back();
  else
    click_back_button(world_);
}

void Session::update_drive() {
  DrivePad pad;
  for (SDL_GameController* p : platform_.gamepads()) {
    auto axis = [&](SDL_GameControllerAxis a) { return static_cast<float>(SDL_GameControllerGetAxis(p, a)) / 32767.0f; };
    pad.connected = true;
    if (std::fabs(axis(SDL_CONTROLLER_AXIS_LEFTX)) > std::fabs(pad.left_x)) pad.left_x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    if (std::fabs(axis(SDL_CONTROLLER_AXIS_LEFTY)) > std::fabs(pad.left_y)) pad.left_y = axis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.stick_click = pad.stick_click || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_LEFTSTICK);
    pad.right_trigger = std::max(pad.right_trigger, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.left_trigger = std::max(pad.left_trigger, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.handbrake_button = pad.handbrake_button || SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_A) ||
                           SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  }
  DriveInput next = drive_from_keys_and_pad(keys_, pad);
  WalkInput walk = walk_from_keys_and_pad(keys_, pad);
  if (next != drive_) {
    drive_ = next;
    input_sources(world_).set_drive(InputSources::keys_and_pad, drive_);
    if (on_drive) on_drive(drive_);
  }
  if (walk != walk_) {
    walk_ = walk;
    input_sources(world_).set_walk(InputSources::keys_and_pad, walk_);
  }
}

void Session::update_text_input() {
  bool want = ui::focused_input(world_) != nullptr;
  if (want == text_input_on_) return;
  text_input_on_ = want;
  if (want)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace engine::window
