/*
 * Each late update takes one speed, the car's or else the walker's, and turns it into the band's
 * fill, the tip's position and the printed number. Band and tip both derive from needle_angle(),
 * so they meet at the same place on the dial and stop together at `max_speed`, while the number
 * goes on counting.
 */
#include "game/hud/speedometer.h"

#include <algorithm>
#include <cmath>

#include "vehicle/character_controller.h"

namespace hud {

float needle_angle(float kmh, float max_kmh) {
  // A speed that is not finite, or a maximum of zero or less, gives the rest position. At 120 of
  // 240 km/h, t is 0.5 and the angle 0, straight up.
  float t = max_kmh > 0 && std::isfinite(kmh) ? std::clamp(kmh / max_kmh, 0.0f, 1.0f) : 0.0f;
  return -kGaugeSweep / 2 + kGaugeSweep * t;
}

float band_fill(float kmh, float max_kmh) {
  // Clockwise from the bottom, the band starts an eighth of a turn round (the lower left).
  float from_bottom = needle_angle(kmh, max_kmh) + 180;
  // At rest this is (-135 + 180) / 360 = 0.125 and at full speed 315 / 360 = 0.875, so the fill
  // never reaches 0 or 1.
  return from_bottom / 360;
}

std::string speed_label(float kmh) {
  // Negative speeds end here too, so no minus sign is printed.
  if (!std::isfinite(kmh) || kmh < 0.5f) return "0";
  return std::to_string(static_cast<long>(std::lround(std::min(kmh, 9999.0f))));
}

engine::Vec2 dial_point(float angle_deg, float radius) {
  float a = angle_deg * 3.14159265358979f / 180.0f;
  // Angle 0 gives (0, -radius), which is up because y grows downwards; 90 gives (radius, 0), to
  // the right.
  return {std::sin(a) * radius, -std::cos(a) * radius};
}

}  // namespace hud

void Speedometer::on_late() {
  vehicle::Car* c = car.get();
  if (!c) c = vehicle::player_car(object().world());
  shown_ = c ? c->speed() : 0;
  // On foot the dial reads the walker's pace.
  if (!c)
    if (vehicle::CharacterController* w = vehicle::active_walker(object().world())) shown_ = w->ground_speed() * 3.6f;
  if (engine::Image* b = band.get()) b->fill_amount = hud::band_fill(shown_, max_speed);
  if (engine::Text* t = label.get()) t->text = hud::speed_label(shown_);
  engine::GameObject* tip_object = tip.get();
  auto* rt = tip_object ? tip_object->get<engine::RectTransform>() : nullptr;
  engine::GameObject* dial = tip_object ? tip_object->parent() : nullptr;
  auto* dial_rect = dial ? dial->get<engine::RectTransform>() : nullptr;
  if (rt && dial_rect) {
    // The tip is anchored at the dial's centre (its parent's); offsets are reference pixels.
    float radius = dial_rect->size.x * tip_radius;
    engine::Vec2 p = hud::dial_point(hud::needle_angle(shown_, max_speed), radius);
    rt->anchored_position = {p.x, p.y, 0};
  }
}

namespace {
const engine::Registration<Speedometer> speedometer_type("Speedometer", [](auto& t) {
  t.field("car", &Speedometer::car);
  t.field("band", &Speedometer::band);
  t.field("tip", &Speedometer::tip);
  t.field("label", &Speedometer::label);
  t.field("max_speed", &Speedometer::max_speed);
  t.field("tip_radius", &Speedometer::tip_radius);
  t.property("shown_speed", &Speedometer::shown_speed);
});
}  // namespace
