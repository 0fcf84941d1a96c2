/*
 * Settles how much of a budget is filled, which network is used, what it gathers round and what
 * the camera can see. The shares live in one static object handed out by reference, so a change
 * shows at the next read.
 */
#include "game/world/surroundings.h"

#include <algorithm>
#include <cmath>

#include "engine/components/camera.h"
#include "roads/network_library.h"
#include "vehicle/car.h"

namespace streets {

StreetLife& street_life() {
  static StreetLife s;
  return s;
}

int share_of(int budget, float share) {
  // Written as a negation so that a NaN share also gives 0.
  if (budget <= 0 || !(share > 0)) return 0;
  share = std::min(share, 1.0f);
  // 24 at 0.35 is 8.4, so 8; 3 at 0.1 rounds to 0 and is lifted to 1.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(budget) * share)));
}

namespace {
constexpr float view_cos = 0.57f;
}  // namespace

float flat_distance(engine::Vec3 a, engine::Vec3 b) { return engine::Vec3{a.x - b.x, 0, a.z - b.z}.length(); }

void NetworkOnce::use(std::shared_ptr<const roads::RoadNetwork> net) {
  net_ = std::move(net);
  tried_ = true;
}

const std::shared_ptr<const roads::RoadNetwork>& NetworkOnce::get(const std::string& name) {
  if (!tried_) {
    // Set before the lookup, so a failed one isn't repeated; later calls get the first result
    // whatever name they pass.
    tried_ = true;
    net_ = roads::network(name);
  }
  return net_;
}

engine::GameObject* focus_in(engine::World& world, const engine::Ref<engine::GameObject>& focus) {
  if (engine::GameObject* f = focus.get(); f && f->active_in_hierarchy()) return f;
  if (vehicle::Car* car = vehicle::player_car(world)) return &car->object();
  if (engine::Camera* eye = engine::Camera::active(world)) return &eye->object();
  return nullptr;
}

bool out_of_view(engine::World& world, engine::Vec3 p, float sight) {
  engine::Camera* eye = engine::Camera::active(world);
  return !eye || out_of_view(eye->object(), p, sight);
}

bool out_of_view(const engine::GameObject& eye, engine::Vec3 p, float sight) {
  const auto [from, facing] = eye.position_and_rotation();
  const engine::Vec3 to = p - from;
  const float d = to.length();
  if (d >= sight || d < 1e-3f) return d >= sight;
  // A point 10 ahead and 10 aside gives 0.71 and is in view; 10 ahead and 20 aside gives 0.45 and
  // is out.
  return engine::dot(to * (1 / d), facing.rotate({0, 0, 1})) < view_cos;
}

}  // namespace streets
