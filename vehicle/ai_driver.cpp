#include "vehicle/ai_driver.h"

#include <algorithm>
#include <cmath>

namespace vehicle {
namespace {

using engine::Vec3;

constexpr float pi = 3.14159265358979f;
constexpr float kmh_per_ms = 3.6f;
// How much closer to its marker the car must get for that to count as headway.
constexpr float progress_distance_m = 3;
// Steering: the heading error (radians) that asks for full lock.
constexpr float full_lock_error = 0.45f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Signed angle from a to b about +Y, positive when b lies to the right of a.
float heading_error(Vec3 a, Vec3 b) {
  a = flat(a);
  b = flat(b);
  if (a.length() < 1e-5f || b.length() < 1e-5f) return 0;
  return std::atan2(engine::cross(a, b).y, engine::dot(a, b));
}

}  // namespace

std::vector<engine::GameObject*> AiDriver::route() const {
  std::vector<engine::GameObject*> out;
  if (!markers.empty()) {
    for (const auto& m : markers)
      if (engine::GameObject* o = m.get()) out.push_back(o);
    return out;
  }
  if (engine::GameObject* p = path.get())
    for (engine::GameObject* c : p->children())
      if (c->active_self()) out.push_back(c);
  return out;
}

bool AiDriver::sees(const engine::GameObject& prey) const {
  auto* rb = object().get<engine::Rigidbody>();
  if (!rb || !rb->body()) return true;
  const Vec3 eye = object().position() + Vec3{0, 1, 0};
  const Vec3 at = prey.position() + Vec3{0, 1, 0};
  auto hit = object().world().system<engine::PhysicsScene>().bodies().raycast(eye, at, engine::physics::all_layers,
                                                                               rb->body());
  // Hitting the prey itself (or something right at it) is seeing it.
  return !hit || hit->distance >= (at - eye).length() - 3;
}

int AiDriver::nearest(const std::vector<engine::GameObject*>& r) const {
  int best = -1;
  float best_d = 0;
  for (int i = 0; i < static_cast<int>(r.size()); ++i) {
    float d = (flat(r[i]->position() - object().position())).length();
    if (best < 0 || d < best_d) best = i, best_d = d;
  }
  return best;
}

void AiDriver::on_enable() {
  stuck_for_ = reverse_left_ = no_progress_for_ = upside_down_for_ = 0;
  best_distance_ = -1;
  // The marker to head for is picked at the first physics tick: scripts often switch a car on
  // and put it on its start marker in the same frame.
  next_ = -1;
}

void AiDriver::pick_marker(const std::vector<engine::GameObject*>& r) {
  if (r.empty()) return;
  // The nearest marker; if it lies behind, the one after it.
  int n = nearest(r);
  Vec3 to = r[n]->position() - object().position();
  bool behind = engine::dot(flat(to), flat(object().forward())) < 0;
  next_ = behind && (loop || n + 1 < static_cast<int>(r.size())) ? (n + 1) % static_cast<int>(r.size()) : n;
}

void AiDriver::on_disable() {
  if (auto* car = object().get<Car>(); car && car->active_and_enabled()) car->steer_by({});
}

void AiDriver::reset_to_nearest_marker() {
  auto r = route();
  if (r.empty()) return;
  int n = nearest(r);
  int after = (n + 1) % static_cast<int>(r.size());
  if (!loop && n == static_cast<int>(r.size()) - 1) after = n;
  Vec3 at = r[n]->position();
  Vec3 ahead = flat(r[after]->position() - at);
  engine::Quat facing = ahead.length() > 1e-3f ? engine::look_rotation(ahead.normalized()) : r[n]->rotation();
  object().set_pose(at, facing);
  if (auto* rb = object().get<engine::Rigidbody>()) {
    rb->move_to_object();
    rb->set_velocity({});
    rb->set_angular_velocity({});
  }
  next_ = after;
  ++resets_;
  stuck_for_ = reverse_left_ = no_progress_for_ = upside_down_for_ = 0;
  best_distance_ = -1;
}

engine::GameObject* AiDriver::prey() const {
  if (engine::GameObject* p = chase.get()) return p;
  if (!chase_player) return nullptr;
  Car* c = player_car(object().world());
  return c && &c->object() != &object() ? &c->object() : nullptr;
}

engine::DriveInput AiDriver::plan(Car& car, const std::vector<engine::GameObject*>& r, float dt) {
  engine::DriveInput in;
  const Vec3 pos = object().position();
  const Vec3 fwd = object().forward();
  // Read once: the body's velocity does not change while the step is planned.
  const float kmh = car.forward_speed();
  const float speed_ms = std::abs(kmh) / kmh_per_ms;
  float desired_kmh = target_speed;
  Vec3 aim = pos + fwd;

  engine::GameObject* prey = this->prey();
  // A police car with a route drives the road while a building stands between it and its prey,
  // and goes straight for it once it can see it (on the network: once it sees it near).
  bool direct = false;
  if (prey && prey->active_in_hierarchy()) {
    if (planner_) direct = flat(prey->position() - pos).length() < sight_distance && sees(*prey);
    else direct = r.empty() || sees(*prey);
  }
  if (direct) {
    aim = prey->position();
    if (auto* rb = prey->get<engine::Rigidbody>(); rb && rb->body()) aim += flat(rb->velocity()) * 0.6f;
    float d = flat(aim - pos).length();
    if (d < chase_slowdown) desired_kmh = std::min(desired_kmh, std::max(15.0f, d / chase_slowdown * target_speed));
  } else if (planner_) {
    desired_kmh = plan_on_roads(speed_ms, dt);
    aim = road_aim_;
  } else if (!r.empty()) {
    const int n = static_cast<int>(r.size());
    next_ = std::clamp(next_, 0, n - 1);
    // Reached: close enough, or already past it along the road.
    auto advance = [&] {
      Vec3 m = r[next_]->position();
      int prev = (next_ + n - 1) % n;
      Vec3 along = flat(m - r[prev]->position());
      bool close = flat(m - pos).length() < reach_radius;
      bool past = along.length() > 1e-3f && engine::dot(flat(pos - m), along) > 0 && flat(m - pos).length() < 3 * reach_radius;
      return close || past;
    };
    for (int guard = 0; guard < n && advance(); ++guard) {
      if (!loop && next_ == n - 1) break;
      next_ = (next_ + 1) % n;
      ++reached_;
      laps_ = reached_ / n;
      no_progress_for_ = 0;
      best_distance_ = -1;
    }
    const Vec3 m = r[next_]->position();
    const int after = loop ? (next_ + 1) % n : std::min(next_ + 1, n - 1);
    const int prev = (next_ + n - 1) % n;
    float to_marker = flat(m - pos).length();
    // Aim down the road: past the marker once it is within the look-ahead.
    float look = lookahead + speed_ms * 0.35f;
    aim = m;
    if (to_marker < look && after != next_) {
      Vec3 next_leg = flat(r[after]->position() - m);
      float leg = next_leg.length();
      if (leg > 1e-3f) aim = m + next_leg * (std::min(leg, look - to_marker) / leg);
    }
    // Corner ahead: how sharp the turn at the marker is, and whether braking must start now.
    if (after != next_) {
      float turn = std::abs(heading_error(m - r[prev]->position(), r[after]->position() - m));
      float share = std::clamp(turn / (pi / 2), 0.0f, 1.5f);
      float corner_kmh = std::max(15.0f, target_speed + (corner_speed - target_speed) * std::min(share, 1.0f));
      if (share > 1) corner_kmh = std::max(15.0f, corner_kmh * (1.5f - share) * 2);
      float vc = corner_kmh / kmh_per_ms;
      float brake_from = (speed_ms * speed_ms - vc * vc) / (2 * braking) + reach_radius;
      if (to_marker <= brake_from) desired_kmh = std::min(desired_kmh, corner_kmh);
    }
    if (!loop && next_ == n - 1 && to_marker < reach_radius) desired_kmh = 0;
    // Headway is getting closer to the marker, not merely moving (backing and filling against a
    // wall moves without getting anywhere).
    if (best_distance_ < 0 || to_marker < best_distance_ - progress_distance_m) {
      best_distance_ = to_marker;
      no_progress_for_ = 0;
    } else {
      no_progress_for_ += dt;
    }
  }

  float err = heading_error(fwd, aim - pos);
  in.steer = std::clamp(err / full_lock_error, -1.0f, 1.0f);
  // A big heading error means the car points the wrong way: slow right down to turn.
  float err_share = std::clamp(std::abs(err) / (pi / 2), 0.0f, 1.0f);
  desired_kmh = std::min(desired_kmh, target_speed * (1 - 0.7f * err_share));

  if (planner_ && !direct && kmh > desired_kmh + 1) {
    // On the road the planned speed is a braking curve: follow it closely.
    in.brake = std::clamp((kmh - desired_kmh) / 5, 0.3f, 1.0f);
  } else if (kmh > desired_kmh + 4) {
    in.brake = std::clamp((kmh - desired_kmh) / 15, 0.25f, 1.0f);
  } else if (kmh < desired_kmh) {
    in.throttle = std::clamp((desired_kmh - kmh) / 12, 0.35f, 1.0f);
  }
  // Held at a light or behind a car: stand on the brake rather than creep.
  if (planner_ && !direct && desired_kmh < 1 && std::abs(kmh) < 6) {
    in.throttle = 0;
    in.brake = 1;
  }

  // Headway: stuck against something with the pedal down, or going nowhere for long.
  if (in.throttle > 0.3f && speed_ms < 0.8f) stuck_for_ += dt;
  else stuck_for_ = std::max(0.0f, stuck_for_ - dt);
  if (stuck_for_ > stuck_seconds) {
    reverse_left_ = reverse_seconds;
    reverse_steer_ = in.steer >= 0 ? -1.0f : 1.0f;
    stuck_for_ = 0;
  }
  if (reverse_left_ > 0) {
    reverse_left_ -= dt;
    in.throttle = -1;
    in.brake = 0;
    in.steer = reverse_steer_;
  }
  return in;
}

void AiDriver::on_physics() {
  Car* car = object().get_kept(car_);
  if (!car || !car->active_and_enabled()) return;
  const float dt = static_cast<float>(object().world().time().physics_step);
  auto r = route();
  bool on_roads = make_road_route();
  if (on_roads) r.clear();
  else if (next_ < 0) pick_marker(r);
  // On its roof or its side: nothing to drive with.
  if (object().up().y < 0.3f) upside_down_for_ += dt;
  else upside_down_for_ = 0;
  engine::DriveInput in = plan(*car, r, dt);
  bool lost = no_progress_for_ > reset_seconds || upside_down_for_ > 2;
  if (lost && on_roads) {
    reset_onto_route();
    in = {};
  } else if (lost && !r.empty()) {
    reset_to_nearest_marker();
    in = {};
  }
  car->steer_by(in);
}

namespace {
const engine::Registration<AiDriver> ai_driver_type("AiDriver", [](auto& t) {
  t.field("path", &AiDriver::path);
  t.field("markers", &AiDriver::markers);
  t.field("loop", &AiDriver::loop);
  t.field("target_speed", &AiDriver::target_speed);
  t.field("corner_speed", &AiDriver::corner_speed);
  t.field("braking", &AiDriver::braking);
  t.field("reach_radius", &AiDriver::reach_radius);
  t.field("lookahead", &AiDriver::lookahead);
  t.field("chase", &AiDriver::chase);
  t.field("chase_slowdown", &AiDriver::chase_slowdown);
  t.field("chase_player", &AiDriver::chase_player);
  t.field("sight_distance", &AiDriver::sight_distance);
  t.field("replan_distance", &AiDriver::replan_distance);
  t.field("stuck_seconds", &AiDriver::stuck_seconds);
  t.field("reverse_seconds", &AiDriver::reverse_seconds);
  t.field("reset_seconds", &AiDriver::reset_seconds);
  t.field("network", &AiDriver::network);
  t.field("road_route", &AiDriver::road_route);
  t.field("destination", &AiDriver::destination);
  t.field("keep_limits", &AiDriver::keep_limits);
  t.field("obey_signals", &AiDriver::obey_signals);
  t.field("follow_gap", &AiDriver::follow_gap);
  t.field("time_gap", &AiDriver::time_gap);
  t.property("laps", &AiDriver::laps);
  t.property("next_marker", &AiDriver::next_marker);
  t.property("markers_reached", &AiDriver::markers_reached);
  t.property("resets", &AiDriver::resets);
  t.property("reversing", &AiDriver::reversing);
  t.property("route_progress", &AiDriver::route_progress);
  t.property("arrived", &AiDriver::arrived);
  t.property("waiting", &AiDriver::waiting);
});
}  // namespace

}  // namespace vehicle
