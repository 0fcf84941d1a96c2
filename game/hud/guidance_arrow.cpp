/*
 * Places the arrow over the car in the late step, after the checks that may hide it: car and
 * target must both be active and further apart on the ground than the arrival distance. The pose
 * is set before the renderers are switched on, so the arrow reappears in its new place. Hiding
 * touches renderers alone; the object stays active.
 */
#include "game/hud/guidance_arrow.h"

#include <cmath>

#include "engine/components/render_data.h"

namespace hud {

engine::Quat yaw_towards(engine::Vec3 from, engine::Vec3 to) {
  float dx = to.x - from.x, dz = to.z - from.z;
  if (dx * dx + dz * dz < 1e-8f) return {};
  // x comes first because the angle counts from +Z: a target due +X gives atan2(1, 0), a quarter
  // turn.
  return engine::Quat::axis_angle({0, 1, 0}, std::atan2(dx, dz));
}

}  // namespace hud

void GuidanceArrow::set_shown(bool on) {
  showing_ = on;
  auto switch_renderers = [on](const engine::GameObject& o) {
    for (const auto& c : o.components())
      if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get()); r && r->enabled() != on) r->set_enabled(on);
  };
  switch_renderers(object());
  // Reaches direct children only; a renderer deeper down keeps its state.
  for (const engine::GameObject* child : object().children()) switch_renderers(*child);
}

void GuidanceArrow::on_late() {
  engine::GameObject* c = car.get();
  engine::GameObject* t = target.get();
  if (!c || !t || !c->active_in_hierarchy() || !t->active_in_hierarchy()) return set_shown(false);
  engine::Vec3 from = c->position(), to = t->position();
  // Height is left out, so a car on a bridge right above the target counts as arrived.
  engine::Vec3 flat{to.x - from.x, 0, to.z - from.z};
  if (flat.length() <= arrive_distance) return set_shown(false);
  double phase = object().world().time().scaled * bob_per_second * 2 * 3.14159265358979;
  engine::Vec3 at = from + engine::Vec3{0, height + bob * static_cast<float>(std::sin(phase)), 0};
  object().set_pose(at, hud::yaw_towards(from, to));
  set_shown(true);
}

namespace {
const engine::Registration<GuidanceArrow> guidance_arrow_type("GuidanceArrow", [](auto& t) {
  t.field("car", &GuidanceArrow::car);
  t.field("target", &GuidanceArrow::target);
  t.field("height", &GuidanceArrow::height);
  t.field("arrive_distance", &GuidanceArrow::arrive_distance);
  t.field("bob", &GuidanceArrow::bob);
  t.field("bob_per_second", &GuidanceArrow::bob_per_second);
  t.property("showing", &GuidanceArrow::showing);
});
}  // namespace
