/*
 * Moves an upright body by setting its velocity in the physics step, and places a following camera
 * in the late tick. refresh() has to succeed first, as it sees that the body exists and carries
 * the capsule. The two ticks feed each other: walking directions come from the camera's heading
 * and the camera swings round behind the character, so a stick held sideways walks a curve.
 */
#include "vehicle/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/components/input_sources.h"

namespace vehicle {
namespace {

using engine::Vec3;

constexpr float deg_to_rad = 3.14159265358979f / 180.0f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float ease(float rate, float dt) { return 1 - std::exp(-rate * dt); }

}  // namespace

float CharacterController::ground_speed() const {
  auto* rb = object().get<engine::Rigidbody>();
  return rb && rb->body() ? flat(rb->velocity()).length() : 0.0f;
}

void CharacterController::on_created() {
  // The box that zones see; inside the capsule so it never touches anything first.
  if (!object().get<engine::BoxCollider>()) {
    // With the default 0.35 m radius the side is 0.4375 m, and its half diagonal of about 0.31 m
    // fits inside the capsule's round section. The default height spans 0.35 to 1.45 m; the 0.1
    // floor keeps a box when height is no more than twice the radius.
    auto* box = object().add<engine::BoxCollider>();
    float side = radius * 1.25f;
    box->size = {side, std::max(0.1f, height - 2 * radius), side};
    box->center = {0, height * 0.5f, 0};
  }
  if (auto* rb = object().get<engine::Rigidbody>()) rb->angular_factor = {0, 1, 0};
}

void CharacterController::on_enable() { camera_placed_ = false; }

bool CharacterController::refresh() {
  auto* rb = object().get<engine::Rigidbody>();
  if (!rb || !rb->active_and_enabled()) return false;
  auto& scene = object().world().system<engine::PhysicsScene>();
  if (!rb->body()) scene.flush();
  if (!rb->body()) return false;
  // A new body id means the capsule has to be added again, while further calls on the same body
  // add nothing. Centred at half the height, it has its feet at the object's origin.
  if (shaped_ != rb->body()) {
    auto& w = scene.bodies();
    capsule_ = w.add_capsule(rb->body(), radius, height, {0, height * 0.5f, 0});
    w.set_angular_factor(rb->body(), {0, 1, 0});
    shaped_ = rb->body();
  }
  return true;
}

void CharacterController::on_physics() {
  if (!refresh()) return;
  auto* rb = object().get<engine::Rigidbody>();
  const float dt = static_cast<float>(object().world().time().physics_step);
  engine::InputSources& input = engine::input_sources(object().world());
  engine::WalkInput in = input.combined_walk();
  // The whole walking input has to be at its default before driving input counts. Throttle 1 with
  // brake 0.25 then gives 0.75 forward.
  if (walk_with_drive_input && in == engine::WalkInput{}) {
    engine::DriveInput d = input.combined_drive();
    in.move = {d.steer, std::clamp(d.throttle, -1.0f, 1.0f) - std::clamp(d.brake, 0.0f, 1.0f)};
    in.run = d.handbrake;
  }

  // Walk relative to the camera, as third-person games do; without one, to the character.
  Vec3 ahead = flat(object().forward());
  if (engine::GameObject* cam = camera.get()) ahead = flat(cam->forward());
  ahead = ahead.length() > 1e-4f ? ahead.normalized() : Vec3{0, 0, 1};
  // A quarter turn about Y: ahead (0, 0, 1) gives right (1, 0, 0).
  Vec3 right{ahead.z, 0, -ahead.x};
  Vec3 stick = right * in.move.x + ahead * in.move.y;
  // Capped so that a diagonal of (1, 1), length 1.41, is no faster than straight ahead, while half
  // a stick still gives half the speed.
  float amount = std::min(1.0f, stick.length());
  Vec3 want = amount > 1e-3f ? stick.normalized() * (amount * (in.run ? run_speed : walk_speed)) : Vec3{};
  moving_ = amount > 0.1f;

  Vec3 v = rb->velocity();
  Vec3 now = flat(v);
  Vec3 change = want - now;
  // Limits speeding up, stopping and changing direction alike: 14 m/s^2 over a 0.02 s step allows
  // 0.28 m/s.
  float most = acceleration * dt;
  if (change.length() > most) change = change.normalized() * most;
  Vec3 next = now + change;
  // The vertical speed passes through unchanged, so a fall goes on while walking.
  rb->set_velocity({next.x, v.y, next.z});
  rb->set_angular_velocity({});

  if (moving_) {
    // Turn towards where it walks, at most turn_rate.
    Vec3 face = flat(object().forward());
    // The signed angle about Y from the nose to the stick; atan2 needs neither to be of unit
    // length. At 540 degrees per second a 0.02 s step turns at most 10.8 degrees, so a right angle
    // takes nine steps and the last one does not overshoot.
    float err = std::atan2(engine::cross(face, stick).y, engine::dot(face, stick));
    float step = turn_rate * deg_to_rad * dt;
    float turn = std::clamp(err, -step, step);
    object().set_rotation(engine::Quat::axis_angle({0, 1, 0}, turn) * object().rotation());
  }
}

void CharacterController::on_late() {
  engine::GameObject* cam = camera.get();
  if (!cam) return;
  float dt = static_cast<float>(object().world().time().delta);
  Vec3 pos = object().position();
  Vec3 back = -flat(object().forward());
  back = back.length() > 1e-4f ? back.normalized() : camera_behind_;
  bool at_once = !camera_placed_;
  camera_behind_ = at_once ? back : (camera_behind_ + (back - camera_behind_) * ease(camera_turn_rate, dt)).normalized();
  // When the character turns right round, the blend can cancel to zero and give no direction for
  // the offset.
  if (camera_behind_.length() < 0.5f) camera_behind_ = back;
  Vec3 look = pos + Vec3{0, camera_look_height, 0};
  Vec3 desired = pos + camera_behind_ * camera_distance + Vec3{0, camera_height, 0};
  Vec3 next = at_once ? desired : cam->position() + (desired - cam->position()) * ease(camera_follow_rate, dt);
  if (auto* rb = object().get<engine::Rigidbody>(); rb && rb->body()) {
    auto& bodies = object().world().system<engine::PhysicsScene>().bodies();
    // Tests the eased position, not the desired one, so the camera is pulled in according to where
    // it would really stand this frame.
    if (auto hit = bodies.raycast(look, next, engine::physics::all_layers, rb->body())) {
      Vec3 dir = next - look;
      float len = dir.length();
      if (len > 1e-4f) next = look + dir * (std::max(0.3f, hit->distance - 0.3f) / len);
    }
  }
  Vec3 view = look - next;
  cam->set_pose(next, view.length() > 1e-4f ? engine::look_rotation(view.normalized()) : cam->rotation());
  camera_placed_ = true;
}

CharacterController* active_walker(engine::World& world) {
  for (engine::Component* c : world.find_all(engine::type_of<CharacterController>()))
    if (c->enabled()) return static_cast<CharacterController*>(c);
  return nullptr;
}

namespace {
const engine::Registration<CharacterController> character_type("CharacterController", [](auto& t) {
  t.field("walk_speed", &CharacterController::walk_speed);
  t.field("run_speed", &CharacterController::run_speed);
  t.field("acceleration", &CharacterController::acceleration);
  t.field("turn_rate", &CharacterController::turn_rate);
  t.field("radius", &CharacterController::radius);
  t.field("height", &CharacterController::height);
  t.field("camera", &CharacterController::camera);
  t.field("camera_distance", &CharacterController::camera_distance);
  t.field("camera_height", &CharacterController::camera_height);
  t.field("camera_look_height", &CharacterController::camera_look_height);
  t.field("camera_follow_rate", &CharacterController::camera_follow_rate);
  t.field("camera_turn_rate", &CharacterController::camera_turn_rate);
  t.field("walk_with_drive_input", &CharacterController::walk_with_drive_input);
  t.property("moving", &CharacterController::moving);
  t.property("ground_speed", &CharacterController::ground_speed);
});
}  // namespace

}  // namespace vehicle
