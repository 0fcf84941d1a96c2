/*
 * Eases two things at separate rates: the flat direction from the car to the camera, then the
 * position built on it. on_late() runs place() with the frame time, while snap(), the first
 * placement after enabling and a change of car skip the easing. Inside place() the lag limit
 * follows the easing and the wall test comes last, so a wall overrides both.
 */
#include "vehicle/car_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/components/camera.h"

namespace vehicle {
namespace {

using engine::Vec3;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Share of the way to close in `dt` at `rate` per second, frame-rate independent.
float ease(float rate, float dt) { return 1 - std::exp(-rate * dt); }

}  // namespace

Car* CarCamera::followed() const {
  Car* t = target.get();
  // A disabled target is still followed while no car takes the player's input; once one does, the
  // camera goes to that car.
  if (t && t->object().active_in_hierarchy() && (t->enabled() || !player_car(object().world()))) return t;
  return player_car(object().world());
}

void CarCamera::on_enable() { placed_ = false; }

void CarCamera::snap() { place(0, true); }

void CarCamera::on_late() {
  float dt = static_cast<float>(object().world().time().delta);
  Car* car = followed();
  // A change of car is a cut, since easing would sweep the view across the gap between the two.
  bool switched = car && car->id() != last_followed_;
  place(dt, !placed_ || switched);
}

void CarCamera::place(float dt, bool at_once) {
  Car* car = followed();
  if (!car) return;
  last_followed_ = car->id();
  engine::GameObject& t = car->object();
  Vec3 pos = t.position();
  Vec3 nose = flat(t.forward());
  // Reversing: stay behind the nose anyway, so the player sees where the car points.
  Vec3 want_behind = nose.length() > 1e-4f ? (-nose).normalized() : behind_;
  if (at_once) {
    behind_ = want_behind;
  } else {
    behind_ = (behind_ + (want_behind - behind_) * ease(turn_rate, dt)).normalized();
    // Opposite directions can cancel: at a share of 0.5 the blend of a direction and its reverse
    // is zero, which leaves nothing to stay behind.
    if (behind_.length() < 0.5f) behind_ = want_behind;
  }
  Vec3 look_at = pos + Vec3{0, look_height, 0};
  Vec3 desired = pos + behind_ * distance + Vec3{0, height, 0};
  // Starts from the camera's real position, so after a wall has pulled it in, it eases back out
  // from there.
  Vec3 now = object().position();
  Vec3 next = at_once ? desired : now + (desired - now) * ease(follow_rate, dt);
  // Never so far off that the car slips out of view.
  Vec3 off = next - desired;
  float limit = std::max(0.1f, max_lag * distance);
  if (off.length() > limit) next = desired + off.normalized() * limit;
  // A wall between car and camera: come in front of it.
  if (auto* rb = car->body(); rb && rb->body()) {
    auto& bodies = object().world().system<engine::PhysicsScene>().bodies();
    if (auto hit = bodies.raycast(look_at, next, engine::physics::all_layers, rb->body())) {
      Vec3 dir = (next - look_at);
      float len = dir.length();
      // Measured from the look point: a hit at 4 m puts the camera at 3.7 m.
      if (len > 1e-4f) next = look_at + dir * (std::max(0.3f, hit->distance - 0.3f) / len);
    }
  }
  Vec3 view = look_at - next;
  engine::Quat facing = view.length() > 1e-4f ? engine::look_rotation(view.normalized()) : object().rotation();
  object().set_pose(next, facing);
  placed_ = true;
}

CarCamera* active_camera_rig(engine::World& world) {
  CarCamera* first = nullptr;
  engine::Camera* drawing = engine::Camera::active(world);
  for (engine::Component* c : world.find_all(engine::type_of<CarCamera>())) {
    auto* rig = static_cast<CarCamera*>(c);
    if (!rig->enabled()) continue;
    // The rig on the drawing camera's object wins wherever it comes in the list.
    if (drawing && &drawing->object() == &rig->object()) return rig;
    if (!first) first = rig;
  }
  return first;
}

void frame_active_camera(engine::World& world, float distance, float height) {
  if (CarCamera* rig = active_camera_rig(world)) {
    rig->distance = distance;
    rig->height = height;
  }
}

namespace {
const engine::Registration<CarCamera> car_camera_type("CarCamera", [](auto& t) {
  t.field("target", &CarCamera::target);
  t.field("distance", &CarCamera::distance);
  t.field("height", &CarCamera::height);
  t.field("look_height", &CarCamera::look_height);
  t.field("follow_rate", &CarCamera::follow_rate);
  t.field("turn_rate", &CarCamera::turn_rate);
  t.field("max_lag", &CarCamera::max_lag);
});
}  // namespace

}  // namespace vehicle
