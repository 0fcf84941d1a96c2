#include "vehicle/car.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "vehicle/ai_driver.h"
#include "vehicle/presets.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle {
namespace {

using engine::physics::VehicleTuning;

constexpr float kmh_per_ms = 3.6f;
constexpr float rad_to_deg = 57.2957795f;
// Below this the direction of motion means nothing (a car at rest wobbles on its springs).
constexpr float slip_min_speed_ms = 2.0f;
// A slide gets its boost past this slip (about 8 degrees).
constexpr float boost_from_rad = 0.14f;
// Braking from the player turns into reverse once the car is slower than this.
constexpr float reverse_below_kmh = 1.0f;
// A chassis lighter than this is a scene mistake: the forces are sized for a real car.
constexpr float light_car_kg = 100;
// Wheels are only looked at: a car farther than this from the camera, or nearer but outside the
// cone round the camera's view out to its screen's corners (and a margin), keeps its wheels where
// they were last posed; one this near is always posed, its wheels may show at the edge.
constexpr float wheel_sight_m = 70;
constexpr float wheels_near_m = 15;
constexpr float wheel_view_margin_deg = 8;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The cosine of the angle off the camera's axis to its screen's corners, plus the margin.
float view_corner_cos(const engine::Camera& eye) {
  const engine::Vec2 screen = eye.object().world().screen_size;
  const float aspect = screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f;
  const float half_fov = std::clamp(eye.field_of_view, 1.0f, 170.0f) * 0.5f * kDegToRad;
  const float corner = std::atan(std::tan(half_fov) * std::sqrt(1 + aspect * aspect));
  return std::cos(std::min(corner + wheel_view_margin_deg * kDegToRad, 89.0f * kDegToRad));
}

bool wheels_out_of_sight(const engine::GameObject& car) {
  engine::Camera* eye = engine::Camera::active(car.world());
  if (!eye) return false;
  const auto [from, facing] = eye->object().position_and_rotation();
  const engine::Vec3 to = car.position() - from;
  const float d = to.length();
  if (d < wheels_near_m) return false;
  return d > wheel_sight_m || engine::dot(to * (1 / d), facing.rotate({0, 0, 1})) < view_corner_cos(*eye);
}

const char* wheel_names[4] = {"wheel0", "wheel1", "wheel2", "wheel3"};

// Bit for bit on purpose: the struct is floats and an enum with no padding, and a NaN field must
// not count as a change on every tick.
bool same(const VehicleTuning& a, const VehicleTuning& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): see above
}

VehicleTuning::Drive drive_of(const std::string& s) {
  if (s == "front") return VehicleTuning::Drive::front;
  if (s == "all") return VehicleTuning::Drive::all;
  return VehicleTuning::Drive::rear;
}

// Bullet's wheels divide by the radius and work the suspension from these: a zero, negative or
// endless value turns the car's pose into NaN or sinks it through the road.
std::string above_zero(const engine::Value& v) {
  if (v.is_number() && std::isfinite(v.number()) && v.number() > 0) return {};
  return "must be above 0, not " + v.to_string();
}
std::string not_negative(const engine::Value& v) {
  if (v.is_number() && std::isfinite(v.number()) && v.number() >= 0) return {};
  return "must be 0 or more, not " + v.to_string();
}
std::string known_drive(const engine::Value& v) {
  const auto* s = v.get_if<std::string>();
  if (s && (*s == "rear" || *s == "front" || *s == "all")) return {};
  return "must be \"rear\", \"front\" or \"all\", not " + v.to_string();
}

// Every Car of a world, so that disabled ones (which get no ticks) still have their vehicle built,
// their brakes held and their wheels posed.
class CarSystem : public engine::System {
 public:
  explicit CarSystem(engine::World& world) : world_(world) {}
  void add(const Car& car) { cars_.push_back(car.id()); }
  void remove(const Car& car) { std::erase(cars_, car.id()); }
  void physics_step(double) override {
    for (engine::Id id : cars_) {
      auto* car = static_cast<Car*>(world_.resolve_component(id));
      if (!car || car->enabled() || !car->object().active_in_hierarchy()) continue;
      if (car->refresh()) {
        car->hold_brakes();
        car->pose_wheels();
      }
    }
  }

 private:
  engine::World& world_;
  std::vector<engine::Id> cars_;
};

}  // namespace

// The body and the driver are looked up many times a step: each is kept once found.
engine::Rigidbody* Car::body() const { return object().get_kept(body_); }

engine::physics::PhysicsWorld* Car::bodies() const { return &object().world().system<engine::PhysicsScene>().bodies(); }

bool Car::drivable() const { return vehicle_.valid() && bodies()->has_vehicle(vehicle_); }

bool Car::ai_driven() const {
  AiDriver* ai = object().get_kept(driver_);
  return ai && ai->active_and_enabled();
}

float Car::speed() const {
  engine::Rigidbody* rb = body();
  if (!rb || !rb->body()) return 0;
  // Along the ground only: a car resting on its springs still carries a sliver of fall speed.
  engine::Vec3 v = rb->velocity();
  engine::Vec3 up = object().up();
  return (v - up * engine::dot(v, up)).length() * kmh_per_ms;
}

float Car::forward_speed() const {
  engine::Rigidbody* rb = body();
  return rb && rb->body() ? engine::dot(rb->velocity(), object().forward()) * kmh_per_ms : 0.0f;
}

float Car::slip_angle() const {
  engine::Rigidbody* rb = body();
  if (!rb || !rb->body()) return 0;
  engine::Vec3 v = rb->velocity();
  v.y = 0;
  engine::Vec3 f = object().forward();
  f.y = 0;
  if (v.length() < slip_min_speed_ms || f.length() < 1e-4f) return 0;
  float c = std::clamp(engine::dot(v.normalized(), f.normalized()), -1.0f, 1.0f);
  return std::acos(c) * rad_to_deg;
}

std::string Car::drive() const {
  switch (tuning.drive) {
    case VehicleTuning::Drive::front: return "front";
    case VehicleTuning::Drive::all: return "all";
    case VehicleTuning::Drive::rear: break;
  }
  return "rear";
}

void Car::set_drive(std::string d) { tuning.drive = drive_of(d); }

void Car::set_anti_roll(float a) { tuning.roll_influence = std::isfinite(a) ? std::clamp(1 - a, 0.0f, 1.0f) : 0.05f; }

Handling Car::own_handling() const {
  Handling h;
  h.slide_limit_deg = slide_limit;
  h.slide_assist = slide_assist;
  h.slide_boost = slide_boost;
  h.tuning = tuning;
  return h;
}

Handling Car::effective_handling() const {
  const Settings& s = settings();
  return s.behaviour_override ? apply_preset(s.behaviour_preset, own_handling()) : own_handling();
}

bool Car::refresh() {
  engine::Rigidbody* rb = body();
  if (!rb || !rb->active_and_enabled()) return false;
  engine::physics::PhysicsWorld& w = *bodies();
  if (!rb->body()) object().world().system<engine::PhysicsScene>().flush();
  if (!rb->body()) return false;
  handling_ = effective_handling();
  const VehicleTuning& want = handling_.tuning;
  // The physics refused this tuning on this body already (and said why): wait for a change.
  if (!vehicle_.valid() && built_on_ == rb->body() && same(want, applied_)) return false;
  if (!vehicle_.valid() || built_on_ != rb->body() || !w.has_vehicle(vehicle_)) {
    if (rb->mass < light_car_kg && !warned_light_) {
      engine::log::warning("{}: a car of {} kg drives like a rocket; give its Rigidbody a real mass (1200)",
                           object().path(), rb->mass);
      warned_light_ = true;
    }
    vehicle_ = w.create_vehicle(rb->body(), want);
    built_on_ = rb->body();
    applied_ = want;
    applied_max_kmh_ = -1;
    if (!vehicle_.valid()) return false;
    last_controls_ = {};
  } else if (!same(want, applied_)) {
    w.set_tuning(vehicle_, want);
    applied_ = want;
  }
  if (applied_max_kmh_ != maxspeed) {
    w.set_max_speed_kmh(vehicle_, maxspeed);
    applied_max_kmh_ = maxspeed;
  }
  return true;
}

void Car::apply(const engine::DriveInput& in) {
  if (!refresh()) return;
  last_controls_ = in;
  bodies()->set_controls(vehicle_, in.throttle, in.steer, in.brake, in.handbrake);
}

void Car::steer_by(const engine::DriveInput& input) { apply(input); }

void Car::hold_brakes() {
  if (!drivable()) return;
  engine::DriveInput held;
  held.brake = 1;
  held.handbrake = true;
  if (last_controls_ == held) return;
  apply(held);
}

void Car::on_created() {
  object().world().system<CarSystem>().add(*this);
  // Wheels: reuse the ones a scene file or a spawned copy brought along.
  for (int i = 0; i < 4; ++i) {
    if (object().child(wheel_names[i])) continue;
    engine::GameObject* w = object().world().create_object(wheel_names[i], &object());
    w->add<engine::MeshRenderer>()->mesh = wheel_mesh;
  }
}

void Car::on_destroyed() {
  if (auto* s = object().world().find_system<CarSystem>()) s->remove(*this);
}

void Car::on_enable() { refresh(); }

void Car::on_disable() {
  if (object().active_in_hierarchy()) hold_brakes();
}

void Car::assist_slide(float dt) {
  if (handling_.slide_limit_deg <= 0 || handling_.slide_assist <= 0) return;
  engine::Rigidbody* rb = body();
  engine::Vec3 v = rb->velocity();
  engine::Vec3 flat_v{v.x, 0, v.z};
  engine::Vec3 nose = object().forward();
  nose.y = 0;
  float ground = flat_v.length();
  if (ground < slip_min_speed_ms || nose.length() < 1e-4f) return;
  nose = nose.normalized();
  // Signed slip: positive when the car moves to the right of its nose.
  float slip = std::atan2(engine::cross(nose, flat_v).y, engine::dot(nose, flat_v));
  // Under throttle a slide keeps some drive along the motion, below the top speed only.
  if (handling_.slide_boost > 0 && last_controls_.throttle > 0 && std::abs(slip) > boost_from_rad &&
      std::abs(slip) < 1.6f && ground * kmh_per_ms < maxspeed - 3)
    rb->add_force(flat_v * (handling_.slide_boost * last_controls_.throttle * handling_.tuning.max_engine_force_n / ground));
  float limit = handling_.slide_limit_deg / rad_to_deg;
  float excess = std::abs(slip) - limit;
  // Rolling backwards on purpose is not a slide.
  if (excess <= 0 || std::abs(slip) > 2.6f) return;
  float share = std::min(1.0f, handling_.slide_assist * dt);
  float swing = -std::copysign(excess * share, slip);
  engine::Vec3 turned = engine::Quat::axis_angle({0, 1, 0}, swing).rotate(flat_v);
  rb->set_velocity({turned.x, v.y, turned.z});
  // Yaw that turns the nose away from the motion widens the slide: take some of it out.
  engine::Vec3 w = rb->angular_velocity();
  if (w.y * slip < 0) rb->set_angular_velocity({w.x, w.y * (1 - share), w.z});
}

void Car::on_physics() {
  if (!refresh()) return;
  assist_slide(static_cast<float>(object().world().time().physics_step));
  if (ai_driven()) return;  // its driver steers it from its own tick
  engine::DriveInput in = engine::input_sources(object().world()).combined_drive();
  engine::DriveInput out = in;
  out.brake = std::clamp(in.brake, 0.0f, 1.0f);
  if (out.brake > 0 && forward_speed() < reverse_below_kmh) {
    // One pedal: brake at a standstill backs up, unless the throttle asks for forward.
    if (out.throttle <= 0) out.throttle = -out.brake;
    out.brake = 0;
  }
  apply(out);
}

void Car::on_late() { pose_wheels(); }

void Car::pose_wheels() {
  if (!drivable()) return;
  if (!player_driven() && wheels_out_of_sight(object())) return;
  engine::physics::PhysicsWorld& w = *bodies();
  // The car's own pose is found once for its four wheels; each wheel is then placed under it as
  // GameObject::set_pose would place it.
  const engine::GameObject::WorldPose at = object().world_pose();
  const engine::Quat car_rotation = object().parent() ? at.rotation : std::as_const(object()).local().rotation;
  const engine::Quat unturn = at.rotation.conjugate();
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* wheel = object().child_kept(wheel_names[i], wheels_[i]);
    if (!wheel) continue;
    engine::physics::Pose p = w.wheel_pose(vehicle_, i);
    const engine::Vec3 local = unturn.rotate(p.position - at.position);
    engine::Transform& t = wheel->local();
    t.position = {safe(local.x, at.scale.x), safe(local.y, at.scale.y), safe(local.z, at.scale.z)};
    t.rotation = (car_rotation.conjugate() * p.rotation).normalized();
  }
}

Car* player_car(engine::World& world) {
  for (engine::Component* c : world.find_all(engine::type_of<Car>()))
    if (auto* car = static_cast<Car*>(c); car->player_driven()) return car;
  return nullptr;
}

namespace {
const engine::Registration<Car> car_type("Car", [](auto& t) {
  t.field("maxspeed", &Car::maxspeed);
  t.property("speed", &Car::speed);
  t.property("forward_speed", &Car::forward_speed);
  t.property("slip_angle", &Car::slip_angle);
  t.property("drivable", &Car::drivable);
  t.property("drive", &Car::drive, &Car::set_drive).check(known_drive);
  t.field("engine_force", &Car::tuning, &VehicleTuning::max_engine_force_n);
  t.field("brake_force", &Car::tuning, &VehicleTuning::brake_force_n);
  t.field("handbrake_force", &Car::tuning, &VehicleTuning::handbrake_force_n);
  t.field("coast_brake_force", &Car::tuning, &VehicleTuning::coast_brake_force_n);
  t.field("max_reverse_speed", &Car::tuning, &VehicleTuning::max_reverse_speed_kmh);
  t.field("max_steer", &Car::tuning, &VehicleTuning::max_steer_deg);
  t.field("high_speed_steer", &Car::tuning, &VehicleTuning::high_speed_steer_fraction);
  t.field("steer_falloff_speed", &Car::tuning, &VehicleTuning::steer_falloff_kmh);
  t.field("steer_rate", &Car::tuning, &VehicleTuning::steer_rate_deg_s);
  t.field("front_grip", &Car::tuning, &VehicleTuning::friction_slip_front);
  t.field("rear_grip", &Car::tuning, &VehicleTuning::friction_slip_rear);
  t.field("handbrake_grip", &Car::tuning, &VehicleTuning::handbrake_rear_grip);
  t.field("downforce", &Car::tuning, &VehicleTuning::downforce_coefficient);
  t.property("anti_roll", &Car::anti_roll, &Car::set_anti_roll);
  t.field("slide_limit", &Car::slide_limit);
  t.field("slide_assist", &Car::slide_assist);
  t.field("slide_boost", &Car::slide_boost);
  t.field("half_track", &Car::tuning, &VehicleTuning::half_track_m);
  t.field("front_axle", &Car::tuning, &VehicleTuning::front_axle_z_m);
  t.field("rear_axle", &Car::tuning, &VehicleTuning::rear_axle_z_m);
  t.field("connection_height", &Car::tuning, &VehicleTuning::connection_height_m);
  t.field("centre_of_mass", &Car::tuning, &VehicleTuning::centre_of_mass);
  t.field("wheel_radius", &Car::tuning, &VehicleTuning::wheel_radius_m).check(above_zero);
  t.field("suspension_length", &Car::tuning, &VehicleTuning::suspension_rest_length_m).check(above_zero);
  t.field("suspension_stiffness", &Car::tuning, &VehicleTuning::suspension_stiffness).check(above_zero);
  t.field("suspension_travel", &Car::tuning, &VehicleTuning::max_suspension_travel_m).check(not_negative);
  t.field("damping_compression", &Car::tuning, &VehicleTuning::damping_compression).check(not_negative);
  t.field("damping_relaxation", &Car::tuning, &VehicleTuning::damping_relaxation).check(not_negative);
  t.field("max_suspension_force", &Car::tuning, &VehicleTuning::max_suspension_force_n).check(above_zero);
  t.field("wheel_mesh", &Car::wheel_mesh);
});
}  // namespace

}  // namespace vehicle
