#include "game/decor/spinner.h"

#include <cmath>

engine::Quat Spinner::turn_over(double seconds) const {
  if (axis.length() < 1e-6f) return {};
  // Wrapped to one turn, so long runs keep full float precision.
  double degrees = std::fmod(static_cast<double>(degrees_per_second) * seconds, 360.0);
  return engine::Quat::axis_angle(axis, static_cast<float>(degrees * 3.14159265358979 / 180.0));
}

void Spinner::on_frame() {
  engine::Transform& t = object().local();
  // Multiplied on the right: about the object's own axis, not the parent's.
  t.rotation = (t.rotation * turn_over(object().world().time().delta)).normalized();
}

namespace {
const engine::Registration<Spinner> spinner_type("Spinner", [](auto& t) {
  t.field("axis", &Spinner::axis);
  t.field("degrees_per_second", &Spinner::degrees_per_second);
});
}  // namespace
