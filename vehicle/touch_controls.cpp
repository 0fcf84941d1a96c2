/*
 * Reads the on-screen buttons and sliders and writes them as the touch source's driving and
 * walking input each frame. DrivingControls first lets show_mode() pick the visible group and
 * recentre the sliders after a mode change, then eases a released wheel back, and only then sends
 * input(), so what is sent matches the mode and wheel position just set. Disabling either
 * component writes an empty input, so a last press does not linger.
 */
#include "vehicle/touch_controls.h"

#include "engine/components/ui_input.h"

#include <algorithm>
#include <cmath>

#include "vehicle/vehicle_settings.h"

namespace vehicle {
namespace {

// An unset or inactive button counts as not pressed.
bool held(const engine::Ref<engine::Button>& b) {
  engine::Button* button = b.get();
  return button && button->active_and_enabled() && button->pressed();
}

// Rescales the travel beyond the dead zone so steering grows from 0 at its edge instead of
// jumping: with dead 0.2, 0.6 gives 0.4 / 0.8 = 0.5, and 1 still gives 1.
float shaped(float v, float dead) {
  v = std::clamp(v, -1.0f, 1.0f);
  float a = std::abs(v);
  if (a <= dead) return 0;
  return std::copysign((a - dead) / (1 - dead), v);
}

// Maps 0.5 to 0 and 0.75 to 0.5; without a usable slider the car steers straight.
float from_slider(const engine::Ref<engine::Slider>& s) {
  engine::Slider* slider = s.get();
  if (!slider || !slider->active_and_enabled()) return 0;
  return (slider->value() - 0.5f) * 2;
}

void show(const engine::Ref<engine::GameObject>& group, bool on) {
  if (engine::GameObject* g = group.get(); g && g->active_self() != on) g->set_active(on);
}

}  // namespace

float DrivingControls::steering() const {
  const Settings& feel = settings();
  // The 0.9 cap leaves some travel that still steers, however large the player's setting.
  const float dead = feel.steer_dead_zone >= 0 ? std::min(feel.steer_dead_zone, 0.9f) : dead_zone;
  auto felt = [&](float v) {
    // Gain applies after the dead zone, so it cannot amplify small movements inside it; a
    // non-finite sensitivity counts as 1.
    const float gain = std::isfinite(feel.steer_sensitivity) ? std::max(0.0f, feel.steer_sensitivity) : 1.0f;
    return std::clamp(shaped(v, dead) * gain, -1.0f, 1.0f);
  };
  switch (feel.input_mode) {
    case InputMode::touch_buttons:
      // Both held cancel to 0; buttons bypass dead zone and sensitivity.
      return (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
    case InputMode::tilt: {
      engine::InputSources& feed = engine::input_sources(object().world());
      // The sensor wins over the pointer, and the pointer over the pad. The 0.05 floor prevents
      // division by zero.
      if (feed.tilt) return felt(*feed.tilt / std::max(0.05f, tilt_full));
      if (feed.pointer_x) return felt((*feed.pointer_x - 0.5f) * 2);
      return felt(from_slider(tilt));
    }
    case InputMode::steering_wheel:
      return felt(from_slider(wheel));
  }
  return 0;
}

engine::DriveInput DrivingControls::input() const {
  engine::DriveInput in;
  // Braking suppresses only the automatic throttle: gas and brake held together are both sent.
  in.throttle = held(gas) || (settings().auto_throttle && !held(brake)) ? 1.0f : 0.0f;
  in.brake = held(brake) ? 1.0f : 0.0f;
  in.handbrake = held(handbrake);
  in.steer = steering();
  return in;
}

void DrivingControls::centre() {
  for (const auto& s : {wheel, tilt})
    if (engine::Slider* slider = s.get()) slider->set_value(0.5f);
}

void DrivingControls::on_enable() {
  // No mode equals -1, so show_mode() recentres the sliders even if the mode is unchanged.
  shown_mode_ = -1;
  show_mode();
}

void DrivingControls::show_mode() {
  InputMode m = settings().input_mode;
  // Recentring every frame would pin the sliders and make them useless.
  if (static_cast<int>(m) != shown_mode_) {
    centre();
    shown_mode_ = static_cast<int>(m);
  }
  show(buttons_group, m == InputMode::touch_buttons);
  show(tilt_group, m == InputMode::tilt);
  show(wheel_group, m == InputMode::steering_wheel);
}

void DrivingControls::on_frame() {
  show_mode();
  // A steering wheel let go of turns back to straight ahead, as a real one does.
  if (engine::Slider* w = wheel.get(); w && !engine::ui::held_by_finger(object().world(), *w)) {
    float v = w->value();
    float step = static_cast<float>(wheel_return_per_second * object().world().time().real_delta);
    // Stopping at 0.5 prevents overshoot; at 2.5 per second, full lock unwinds in 0.2 s.
    if (v != 0.5f) w->set_value(v > 0.5f ? std::max(0.5f, v - step) : std::min(0.5f, v + step));
  }
  engine::input_sources(object().world()).set_drive(engine::InputSources::touch, input());
}

void DrivingControls::on_disable() {
  engine::input_sources(object().world()).set_drive(engine::InputSources::touch, {});
}

engine::WalkInput WalkPad::input() const {
  engine::WalkInput in;
  // Opposite buttons cancel; a diagonal gives (1, 1), not normalised here.
  in.move.x = (held(right) ? 1.0f : 0.0f) - (held(left) ? 1.0f : 0.0f);
  in.move.y = (held(up) ? 1.0f : 0.0f) - (held(down) ? 1.0f : 0.0f);
  in.run = held(run);
  return in;
}

void WalkPad::on_frame() { engine::input_sources(object().world()).set_walk(engine::InputSources::touch, input()); }

void WalkPad::on_disable() { engine::input_sources(object().world()).set_walk(engine::InputSources::touch, {}); }

namespace {
const engine::Registration<DrivingControls> driving_controls_type("DrivingControls", [](auto& t) {
  t.field("gas", &DrivingControls::gas);
  t.field("brake", &DrivingControls::brake);
  t.field("left", &DrivingControls::left);
  t.field("right", &DrivingControls::right);
  t.field("handbrake", &DrivingControls::handbrake);
  t.field("wheel", &DrivingControls::wheel);
  t.field("tilt", &DrivingControls::tilt);
  t.field("buttons_group", &DrivingControls::buttons_group);
  t.field("tilt_group", &DrivingControls::tilt_group);
  t.field("wheel_group", &DrivingControls::wheel_group);
  t.field("tilt_full", &DrivingControls::tilt_full);
  t.field("dead_zone", &DrivingControls::dead_zone);
  t.field("wheel_return_per_second", &DrivingControls::wheel_return_per_second);
  t.property("steering", &DrivingControls::steering);
});
const engine::Registration<WalkPad> walk_pad_type("WalkPad", [](auto& t) {
  t.field("up", &WalkPad::up);
  t.field("down", &WalkPad::down);
  t.field("left", &WalkPad::left);
  t.field("right", &WalkPad::right);
  t.field("run", &WalkPad::run);
});
}  // namespace

}  // namespace vehicle
