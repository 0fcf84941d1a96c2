/*
 * Runs one world in an SDL window: draws the 3D view and UI, presents them a frame late, and turns
 * SDL events into pointer, key, drive and walk input. init must succeed before draw_frame does
 * anything; it also adds the session to the world, whose steps then call render and frame_end.
 * Rendering goes from the collected scene through the UI layer to the compositor, with the
 * graphics settings read anew for each frame. Events change the held keys, finger map and focus
 * first, and only when the queue is empty is driving input worked out from them.
 */
#include "engine/window/session.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>
#include <sstream>

#include "engine/base/log.h"
#include "engine/components/camera.h"
#include "engine/components/input_sources.h"
#include "engine/components/key_bindings.h"
#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/gen/font.h"
#include "engine/render/gl_util.h"
#include "engine/window/screenshot.h"
#include "engine/window/world_view.h"

namespace engine::window {

// Subtracts the process's start time from the system's uptime, both counted from boot. With an
// uptime of 5000.50 s, a start at tick 500000 and 100 ticks a second, the result is 500 ms. It is
// no finer than one clock tick. A stat text without ')' gives -1.
double milliseconds_since_launch() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) counts from after the command name's ')'.
  auto close = text.rfind(')');
  // The search is for the last ')' because a command name may itself hold spaces and brackets,
  // which would upset a plain count of fields.
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // Skipping ") " lands on field 3, so the twentieth word read is field 22, and it is the one left
  // in `field` when the loop ends.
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
    // Each match replaces the one before, so the last button visited wins; this relies on elements
    // being visited from back to front.
    if (auto* b = e.object->get<Button>(); b && b->enabled() && b->interactable) top = b;
  });
  if (!top) return false;
  // The click waits until the walk is over, so a handler that changes the UI does not do so while
  // its elements are being visited.
  top->click();
  return true;
}

Session::Session(Window& window, WindowPlatform& platform, World& world)
    : window_(window), platform_(platform), world_(world) {
  // Any value that is neither empty nor "0" turns the switch on, so "1" and "yes" do, and "false"
  // does too. CITYDRIVE_FRAME_PARTS is read the same way.
  const char* env = std::getenv("CITYDRIVE_OVERLAY_LOG");
  overlay_log_ = env && *env && std::string(env) != "0";
  const char* parts = std::getenv("CITYDRIVE_FRAME_PARTS");
  parts_on_ = parts && *parts && std::string(parts) != "0";
}

// The names are indexed by FrameParts::Part, so their order must follow the enum. A part outside
// 0..count-1 gives "?".
const char* FrameParts::name(int part) {
  static const char* const names[count] = {"clear", "3d view", "ui build", "ui draw", "compose", "swap", "pace", "outside"};
  return part >= 0 && part < count ? names[part] : "?";
}

// Charges all the time since the previous call to `part`, whatever ran in between, so the calls
// must follow the order of the work. In a frame at full scale, for instance, collecting the scene
// comes before the swap and is counted in "swap".
void Session::part_done(FrameParts::Part part) {
  if (!parts_on_) return;
  // These three parts are the processor's own work or waiting, so there is no drawing to wait for.
  // The others wait for the driver, which is why timing is off unless asked for.
  if (part != FrameParts::outside && part != FrameParts::pace && part != FrameParts::ui_build) glFinish();
  auto now = std::chrono::steady_clock::now();
  // The first call has no earlier mark to measure from and only starts the clock.
  if (part_start_.time_since_epoch().count() != 0)
    parts_sum_.ms[part] += std::chrono::duration<double, std::milli>(now - part_start_).count();
  part_start_ = now;
}

Session::~Session() {
  // The world and the screenshot code hold pointers to this session, so they must let go before
  // its members are destroyed.
  world_.remove_system(this);
  // The world's audio output is cleared only if it is still this session's device; one set later
  // by someone else stays.
  if (audio_ && audio_output(world_) == audio_.get()) set_audio_output(world_, nullptr);
  set_screenshot_renderer(nullptr);
  if (text_input_on_) SDL_StopTextInput();
  // init keeps the sensor subsystem running only when it opened an accelerometer, so the two are
  // released together here.
  if (accelerometer_) {
    SDL_SensorClose(accelerometer_);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
  }
}

bool Session::init(bool with_audio, std::string* error) {
  // This comes first so that a failure returns before anything outside the session is registered:
  // the world does not step a session that cannot draw.
  if (!scene_renderer_.init(generated_picture) || !compositor_.init() ||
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
  // A missing sensor subsystem or accelerometer is no error; the session runs on without tilt. The
  // loop stops at the first accelerometer that opens.
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
    if (!accelerometer_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  }
  if (with_audio) {
    audio_ = AudioDevice::open();
    // Without a device the world is given no output and init still succeeds; render checks audio_
    // before using it.
    if (audio_) set_audio_output(world_, audio_.get());
  }
  // Gamepads plugged in before launch arrive as device events too, but not on every driver.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) platform_.gamepad_added(i);
  // SDL starts with text input on; it is switched on only while a field is edited.
  SDL_StopTextInput();
  world_.add_system(this);
  set_screenshot_renderer([this] { draw_frame(); });
  update_screen_size();
  // Until this is set draw_frame returns at once, so a renderer whose shaders failed is not used.
  ready_ = true;
  return true;
}

// The world's screen size is in pixels, not window points, the same space as touch_point and the
// converted mouse positions. It must follow each resize or presses would miss what is drawn.
void Session::update_screen_size() {
  world_.screen_size = {static_cast<float>(window_.pixel_width()), static_cast<float>(window_.pixel_height())};
}

// Nothing may be drawn into framebuffer 0 before draw_into_window, because the back buffer may
// still hold the previous frame waiting to be shown. Called again within one frame, as a
// screenshot does, it presents the waiting picture and leaves the new one waiting.
void Session::draw_frame() {
  if (!ready_) return;
  int w = window_.pixel_width(), h = window_.pixel_height();
  render::frame_stats().reset();
  // No clear of the window when there is a 3D view: its sky or its stretch writes every pixel.
  part_done(FrameParts::clear);
  bool stretched = false;
  if (collect_scene(world_, scene_)) {
    apply_graphics(scene_);
    // The setting is held to 0.25..1, and at 0.999 or more the view goes straight into the window.
    // At 0.75 a 1280 x 720 window gets a 960 x 540 view; the floor of 1 keeps a tiny window from
    // asking for an empty target.
    const float scale = std::clamp(graphics_settings().render_scale, 0.25f, 1.0f);
    if (scale < 0.999f) {
      const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
      const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
      // Under half the window's size each side the view is stretched in blocks: filtering it
      // would cost the last pass about a fifth more, and at 0.75 blocks would come out uneven.
      compositor_.bind_view_target(vw, vh, scale > 0.5f);
      scene_renderer_.render(scene_, vw, vh);
      stretched = true;
    } else {
      draw_into_window(w, h);
      scene_renderer_.render(scene_, w, h);
    }
  } else {
    draw_into_window(w, h);
    Color bg = background_colour(world_);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  part_done(FrameParts::view);
  if (world_.scene_index() != ui_scene_) {
    ui_.forget_pictures();  // the new scene's pictures get the whole atlas
    ui_scene_ = world_.scene_index();
  }
  ui_.begin(w, h);
  draw_ui(world_, ui_, world_.time().real);
  // The overlay is built before this frame's counts are stored below, so the draw calls and
  // triangles it shows are those of the frame drawn before.
  if (overlay_) draw_overlay();
  report_.ui_vertices = ui_.vertex_count();
  part_done(FrameParts::ui_build);
  ui_.end_to_layer();
  report_.ui_redrawn_pixels = ui_.layer_redrawn_pixels();
  part_done(FrameParts::ui_draw);
  // For a scaled view this is where the previous frame is shown. At full scale that has already
  // happened, so the call only binds the window again after the UI was drawn into its layer.
  draw_into_window(w, h);
  compositor_.compose(w, h, stretched, ui_.layer_texture(), ui_.layer_tiles());
  part_done(FrameParts::compose);
  // Set only once the last pass is issued, so that the next draw_into_window swaps a complete
  // frame.
  frame_waiting_ = true;
  report_.ui_laid_pixels = compositor_.layered_pixels();
  report_.draw_calls = render::frame_stats().draw_calls;
  report_.triangles = render::frame_stats().triangles;
  report_.instances = scene_renderer_.drawn_instances();
  report_.casters = scene_renderer_.shadow_instances();
}

// The flag is cleared before the swap, so a drawn frame is shown once however often this is
// called. The first frame is shown while the second is being drawn, and the logged launch time
// runs until then.
void Session::present_last_frame() {
  if (!frame_waiting_) return;
  frame_waiting_ = false;
  window_.swap();
  part_done(FrameParts::swap);
  if (frames_presented_++ == 0) log::info("window: first frame {:.0f} ms after launch", milliseconds_since_launch());
}

void Session::draw_into_window(int width, int height) {
  present_last_frame();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

// Runs between collecting the scene and rendering it, as it changes the scene's sun, far plane and
// fog as well as the renderer's settings.
void Session::apply_graphics(render::RenderScene& scene) {
  const GraphicsSettings& g = graphics_settings();
  if (scene.sun && !g.shadows) scene.sun->shadows = false;
  // The renderer's own settings take the player's; what the player does not choose (the fade's
  // width, the distant facades' distance, the mirror's size and reach) keeps its default.
  render::RenderSettings r = scene_renderer_.settings();
  r.shadows = g.shadows;
  r.shadow_distance = g.shadow_distance;
  r.far_mesh_distance = g.far_mesh_distance;
  r.water_mirror = g.mirror;
  r.pixel_lighting = g.pixel_lighting;
  const float reach = draw_distance_at_height(g.draw_distance, scene.view.eye.y);
  r.draw_distance = reach;  // nothing past it is drawn; the edge fades into the sky
  scene_renderer_.set_settings(r);
  // A reach of 0 or less leaves the far plane alone, and a reach beyond it never extends it. With
  // far_z 2000 and reach 800 the far plane becomes 800, and the fog is worked out again for that
  // distance. The plane stays at least 1 beyond the near one, so the depth range cannot collapse.
  if (reach > 0 && reach < scene.view.far_z) {
    scene.view.far_z = std::max(scene.view.near_z + 1, reach);
    scene.environment.fog_density = fog_density_for(scene.view.far_z, scene.environment.fog_density);
  }
}

void Session::apply_window_settings() {
  const bool want = graphics_settings().fullscreen;
  // fullscreen_applied_ starts empty, so the first frame always compares as different and applies
  // the setting. Later the window is touched only when the setting changes, not each time its own
  // state differs.
  if (fullscreen_applied_ != want) {
    if (window_.fullscreen() != want) window_.set_fullscreen(want);
    fullscreen_applied_ = want;
  }
}

// Sleeps until a running deadline rather than for a fixed time, so a sleep that ends a little late
// does not add up over frames. At a cap of 60 the period is 16.7 ms: with the last deadline at 100
// ms and now at 110, it sleeps until 116.7; with now at 130, it starts again from 130 without
// sleeping.
void Session::pace_frame() {
  const int cap = graphics_settings().fps_cap;
  auto now = std::chrono::steady_clock::now();
  if (cap <= 0) {
    paced_until_ = now;
    return;
  }
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / cap));
  // A frame that ran late starts the count again rather than rushing the next ones.
  if (paced_until_ + period < now) paced_until_ = now;
  else paced_until_ += period;
  if (paced_until_ > now) std::this_thread::sleep_until(paced_until_);
}

// The window mode and size are settled before drawing, so the whole frame uses one size. Pacing
// comes before the sound update, so the listener is placed after the wait.
void Session::render() {
  part_done(FrameParts::outside);
  apply_window_settings();
  update_screen_size();
  draw_frame();
  // The driver's threads start on the last pass now; the window shows it at the next frame's
  // draw, once the game's thread has run that frame's simulation and drawn its 3D view.
  glFlush();
  pace_frame();
  part_done(FrameParts::pace);
  if (audio_) {
    audio_->update(world_.master_volume);
    if (engine::Camera* eye = engine::Camera::active(world_)) audio_->place_listener(eye->object().position(), eye->object().rotation());
  }
  // Counts rendered steps only; frames drawn again for a screenshot go through draw_frame and are
  // not included.
  ++frames_drawn_;
  account_frame();
}

// Measures from one call to the next, so a frame's time includes the simulation and the pacing
// sleep, not only the drawing. The first call just sets the starting point.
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
  // The period closes at the first frame that ends a second or more after it began. With 50 frames
  // in 1.0 s the mean is 20 ms and the rate 50 fps; report_ keeps these figures until the next
  // period closes.
  if (period >= 1.0 && period_frames_ > 0) {
    report_.frame_ms = period_sum_ms_ / period_frames_;
    report_.worst_ms = period_worst_ms_;
    report_.fps = period_frames_ / period;
    if (overlay_log_) {
      long rss_kb = 0;
      std::ifstream status("/proc/self/status");
      // VmHWM is the peak resident size in kB. The 6 skips the label's own letters, and a line
      // that is not found leaves 0.
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) rss_kb = std::atol(line.c_str() + 6);
      log::info("overlay: {:.1f} fps, frame {:.2f} ms (worst {:.2f}), {} draw calls, {} triangles, {} meshes, {} shadow casters, {} UI vertices, peak RSS {} MB, {} UI pixels redrawn, {} laid over the view",
                report_.fps, report_.frame_ms, report_.worst_ms, report_.draw_calls, report_.triangles,
                report_.instances, report_.casters, report_.ui_vertices, rss_kb / 1024, report_.ui_redrawn_pixels, report_.ui_laid_pixels);
    }
    if (parts_on_) {
      std::string line;
      for (int i = 0; i < FrameParts::count; ++i) {
        // Sums are divided by the frames of the period, so a part that runs only in some frames is
        // still spread over all of them.
        parts_report_.ms[i] = parts_sum_.ms[i] / period_frames_;
        line += fmt::format("{}{} {:.2f}", i ? ", " : "", FrameParts::name(i), parts_report_.ms[i]);
      }
      log::info("frame parts (ms): {}", line);
      parts_sum_ = {};
    }
    period_start_ = now;
    period_sum_ms_ = period_worst_ms_ = 0;
    period_frames_ = 0;
  }
}

void Session::draw_overlay() {
  // Sizes are laid out for a window 720 pixels high and grow with it, but do not shrink below
  // that: at 1440 k is 2 and the box is 600 x 192 pixels.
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

// The queue is emptied before driving input is worked out, so several events in one frame give one
// change at most, and a key pressed and released between two calls leaves no trace in it. Text
// input comes last because the events may have moved the focus.
void Session::pump_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e);
  update_screen_size();
  update_drive();
  update_text_input();
}

// Gives SDL's large finger ids small numbers from 1 up, as 0 is the mouse. A number is not used
// again: a finger that lifts and returns gets the next one.
int Session::finger_id(long long sdl_finger) {
  auto it = fingers_.find(sdl_finger);
  if (it != fingers_.end()) return it->second;
  return fingers_[sdl_finger] = next_finger_++;
}

// SDL gives touches as fractions of the window: (0.5, 0.25) in 1280 x 720 is pixel (640, 180).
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
        // Releases may go to another window once focus is lost, so all that is held is dropped
        // here. Otherwise a key would keep driving and a press would stay down after the player
        // comes back.
        ui::cancel_pointers(world_);
        mouse_down_ = false;
        fingers_.clear();
        held_keys_.clear();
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
      // A release counts only after a press this session saw, so one that follows a loss of focus
      // is ignored.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
        mouse_down_ = false;
        ui::pointer_up(world_, 0, window_.points_to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      }
      break;
    case SDL_FINGERDOWN:
      ui::pointer_down(world_, finger_id(static_cast<long long>(e.tfinger.fingerId)), touch_point(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      // Only fingers with a recorded press may move. Without this check finger_id would give a new
      // number to a finger that was forgotten when focus was lost.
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
      // A key taken for rebinding stops here, so it neither does its usual job nor counts as held.
      if (capture_key(e)) break;
      key_down(e);
      [[fallthrough]];
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      // Driving keys do not drive while the player types.
      if (down && ui::focused_input(world_)) break;
      // Keys are held by physical position, under the same scancode names that capture_key offers
      // for binding. Releases are handled even while a field is edited, so a key held before
      // typing began does not stick.
      if (const char* name = SDL_GetScancodeName(e.key.keysym.scancode); name && *name) {
        if (down) held_keys_.insert(name);
        else held_keys_.erase(name);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      // The result is not needed: an axis event has no other job here, as update_drive reads
      // sticks and triggers directly.
      capture_pad(e);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (capture_pad(e)) break;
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
  // Holding a key repeats only deleting and moving the caret; without this, a held F11 or F3 would
  // keep switching back and forth.
  if (e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE && e.key.keysym.sym != SDLK_LEFT &&
      e.key.keysym.sym != SDLK_RIGHT)
    return;
  InputField* field = ui::focused_input(world_);
  SDL_Keycode k = e.key.keysym.sym;
  bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
    // Through the setting, so the game keeps the choice as if made on its settings panel.
    window_.toggle_fullscreen();
    set_fullscreen_from_window(window_.fullscreen());
    // Recording the new state keeps apply_window_settings from treating this switch as a change
    // still to be made.
    fullscreen_applied_ = window_.fullscreen();
    return;
  }
  if (k == SDLK_F3) {
    overlay_ = !overlay_;
    return;
  }
  if (k == SDLK_F12) {
    std::time_t t = std::time(nullptr);
    char name[64];
    // The name is local time to the second, so two shots within one second share a path.
    std::strftime(name, sizeof name, "citydrive-%Y%m%d-%H%M%S.png", std::localtime(&t));
    save_screenshot(screenshot_folder + "/" + name);
    return;
  }
  // An edited field takes every key that gets this far, so Esc ends the editing without also going
  // back a screen.
  if (field) {
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
      field->submit();
      return;
    }
    if (k == SDLK_BACKSPACE) field->backspace();
    // The positions asked for can lie outside the text, -1 at its start or 1 << 30 for End; the
    // bounds are left to set_caret.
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
  // key_down has already dealt with a focused field for Esc, so this check serves the pad's
  // buttons.
  if (InputField* field = ui::focused_input(world_)) {
    field->submit();
    return;
  }
  if (on_back)
    on_back();
  else
    click_back_button(world_);
}

bool Session::capture_key(const SDL_Event& e) {
  if (!binding_capture().listening || e.key.repeat) return false;
  SDL_Keycode k = e.key.keysym.sym;
  // F-keys keep their own jobs (fullscreen, overlay, screenshot).
  if (k == SDLK_F3 || k == SDLK_F11 || k == SDLK_F12) return false;
  const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
  // Esc and the phone's back key are offered under fixed names taken from the key code; other keys
  // use their scancode name, or an empty one when SDL has none.
  return offer_key(k == SDLK_ESCAPE ? "Escape" : k == SDLK_AC_BACK ? "AC Back" : (name ? name : ""));
}

bool Session::capture_pad(const SDL_Event& e) {
  if (!binding_capture().listening) return false;
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    // Of the axes only the triggers can be bound, and only once pulled about halfway (16000 of
    // 32767), so a light touch or a moving stick is not taken as the choice.
    const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
    if ((axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) || e.caxis.value < 16000)
      return false;
    return offer_pad_control(SDL_GameControllerGetStringForAxis(axis));
  }
  const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
  return offer_pad_control(name ? name : "");
}

// Reads the pads' present state rather than their events and merges them: the stick furthest from
// the centre and the deepest trigger win, and a button held on any pad counts.
void Session::update_drive() {
  const KeyBindings& bindings = key_bindings();
  DrivePad pad;
  for (SDL_GameController* p : platform_.gamepads()) {
    auto axis = [&](SDL_GameControllerAxis a) { return static_cast<float>(SDL_GameControllerGetAxis(p, a)) / 32767.0f; };
    // A bound control's travel, 0..1: a trigger's axis or a button.
    auto control = [&](DriveAction a) -> float {
      const std::string& name = bindings.pad_control(a);
      if (name.empty()) return 0;
      // Bindings keep the SDL names that capture_pad offered. A name that is not a trigger is
      // looked up as a button, and one that is neither gives 0.
      SDL_GameControllerAxis ax = SDL_GameControllerGetAxisFromString(name.c_str());
      if (ax == SDL_CONTROLLER_AXIS_TRIGGERLEFT || ax == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return std::max(0.0f, axis(ax));
      SDL_GameControllerButton bt = SDL_GameControllerGetButtonFromString(name.c_str());
      return bt != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(p, bt) ? 1.0f : 0.0f;
    };
    pad.connected = true;
    float steer_buttons = control(DriveAction::steer_right) - control(DriveAction::steer_left);
    float stick_x = axis(SDL_CONTROLLER_AXIS_LEFTX);
    // The stronger of buttons and stick steers: with steer_right held and the stick at 0.3, x is
    // 1. Both steering buttons together cancel to 0 and leave the stick in charge.
    float x = std::fabs(steer_buttons) > std::fabs(stick_x) ? steer_buttons : stick_x;
    if (std::fabs(x) > std::fabs(pad.left_x)) pad.left_x = x;
    if (std::fabs(axis(SDL_CONTROLLER_AXIS_LEFTY)) > std::fabs(pad.left_y)) pad.left_y = axis(SDL_CONTROLLER_AXIS_LEFTY);
    pad.stick_click = pad.stick_click || control(DriveAction::run) > 0.5f;
    pad.right_trigger = std::max(pad.right_trigger, control(DriveAction::accelerate));
    pad.left_trigger = std::max(pad.left_trigger, control(DriveAction::brake));
    pad.handbrake_button = pad.handbrake_button || control(DriveAction::handbrake) > 0.5f;
  }
  DriveKeys keys = keys_held(held_keys_, bindings);
  DriveInput next = drive_from_keys_and_pad(keys, pad);
  WalkInput walk = walk_from_keys_and_pad(keys, pad);
  // The world's input and on_drive are touched only when the value differs, so holding a key
  // steady reports once. The world is updated first, so a listener already finds the new value
  // there.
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
  // SDL is called only when the need changes; on a phone, starting and stopping text input also
  // shows and hides the on-screen keyboard.
  if (want == text_input_on_) return;
  text_input_on_ = want;
  if (want)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

}  // namespace engine::window
