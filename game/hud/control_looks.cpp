/*
 * Turns the state of the on-screen controls into looks by polling: each frame the components read
 * a button, a slider or the steering and write a picture name or an anchor. They store nothing
 * about the press or drag itself, and a picture name is written only when it differs. The
 * registrations at the end let scenes fill the fields by name.
 */
#include "game/hud/control_looks.h"

#include <algorithm>
#include <cmath>

#include "game/hud/hud_pictures.h"

std::string PressedLook::picture_for(bool held) const {
  if (!held) return normal;
  return pressed.empty() ? normal + ".pressed" : pressed;
}

void PressedLook::on_created() {
  // Taken before on_frame first writes to the Image; read later, the picture could already be the
  // pressed one.
  if (normal.empty())
    if (auto* img = object().get<engine::Image>()) normal = img->picture;
}

void PressedLook::on_frame() {
  auto* img = object().get<engine::Image>();
  auto* button = object().get<engine::Button>();
  if (!img || normal.empty()) return;
  std::string want = picture_for(button && button->active_and_enabled() && button->pressed());
  if (img->picture != want) img->picture = want;
}

namespace hud {

int wheel_frame(float slider_value) {
  // NaN would pass through the clamp and have no defined rounding, so it shows the middle frame.
  if (!std::isfinite(slider_value)) return kWheelFrames / 2;
  float t = std::clamp(slider_value, 0.0f, 1.0f);
  // With nine frames, 0.5 gives frame 4 and 0.3 gives 2.4, rounded to 2.
  return std::clamp(static_cast<int>(std::lround(t * (kWheelFrames - 1))), 0, kWheelFrames - 1);
}

}  // namespace hud

void WheelLook::on_frame() {
  engine::Image* img = image.get() ? image.get() : object().get<engine::Image>();
  engine::Slider* s = wheel.get();
  if (!img || !s) return;
  std::string want = picture + "." + std::to_string(hud::wheel_frame(s->value()));
  if (img->picture != want) img->picture = want;
}

void TiltLook::on_frame() {
  vehicle::DrivingControls* c = controls.get();
  engine::GameObject* p = pointer.get();
  auto* rt = p ? p->get<engine::RectTransform>() : nullptr;
  if (!c || !rt) return;
  float x = 0.5f + std::clamp(c->steering(), -1.0f, 1.0f) * 0.5f;
  // Moving both anchors together slides the pointer without stretching it: steering -0.5 puts them
  // at 0.25.
  rt->anchor_min.x = rt->anchor_max.x = x;
}

namespace {
const engine::Registration<PressedLook> pressed_look_type("PressedLook", [](auto& t) {
  t.field("normal", &PressedLook::normal);
  t.field("pressed", &PressedLook::pressed);
});
const engine::Registration<WheelLook> wheel_look_type("WheelLook", [](auto& t) {
  t.field("wheel", &WheelLook::wheel);
  t.field("image", &WheelLook::image);
  t.field("picture", &WheelLook::picture);
});
const engine::Registration<TiltLook> tilt_look_type("TiltLook", [](auto& t) {
  t.field("controls", &TiltLook::controls);
  t.field("pointer", &TiltLook::pointer);
});
}  // namespace
