#include "game/world/traffic.h"

#include <algorithm>
#include <cmath>

#include "art/car.h"
#include "engine/bodies/rigidbody.h"
#include "engine/components/render_data.h"
#include "engine/core/world.h"
#include "game/world/car_sound.h"
#include "game/world/surroundings.h"
#include "vehicle/ai_driver.h"
#include "vehicle/car.h"

namespace streets {

namespace {

using engine::Vec3;

constexpr float kmh_per_ms = 3.6f;
// Room a new car needs from every other car, so it never lands on one.
constexpr float clear_of_cars = 14;
// How far a traffic car's way runs before it needs another.
constexpr float way_min = 400;

// The nearest point of a lane's centre line to p, as metres along it.
float along_nearest(const roads::Lane& lane, Vec3 p) {
  Vec3 d = lane.end - lane.start;
  float len2 = engine::dot(d, d);
  if (len2 < 1e-6f) return 0;
  return std::clamp(engine::dot(p - lane.start, d) / len2, 0.0f, 1.0f) * std::sqrt(len2);
}

}  // namespace

int Traffic::driving() const {
  return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Slot& s) { return s.driving; }));
}

void Traffic::use_network(std::shared_ptr<const roads::RoadNetwork> net) { network_.use(std::move(net)); }

engine::GameObject* Traffic::focus_object() const { return focus_in(object().world(), focus); }

engine::GameObject* Traffic::make_car(int index) {
  const std::string& look = models.empty() ? std::string("sedan") : models[index % models.size()];
  const std::string style_name = look.substr(0, look.find('.'));
  const art::CarStyle style = art::car_style_by_name(style_name).value_or(art::CarStyle::sedan);
  const art::CarLayout layout = art::car_layout(style);

  engine::World& w = object().world();
  engine::GameObject* car = w.create_object("TrafficCar" + std::to_string(index), &object());
  car->set_tag("traffic");
  car->set_active(false);
  auto* rb = car->add<engine::Rigidbody>();
  rb->mass = 1200;
  rb->set_drag(0.01f);
  auto* box = car->add<engine::BoxCollider>();
  box->center = {0, 0.85f, 0};
  box->size = {layout.size.x * 0.95f, 0.8f, layout.size.z * 0.95f};
  auto* c = car->add<vehicle::Car>();
  c->maxspeed = speed + 10;
  // A gentle town car: soft on the pedal, sure-footed, no drifting.
  c->tuning.max_engine_force_n = 4200;
  c->slide_limit = 12;
  c->tuning.half_track_m = layout.wheel_positions[0].x;
  c->tuning.front_axle_z_m = layout.wheel_positions[0].z;
  c->tuning.rear_axle_z_m = layout.wheel_positions[2].z;
  c->tuning.wheel_radius_m = layout.wheel_radius;
  auto* ai = car->add<vehicle::AiDriver>();
  ai->target_speed = speed;
  ai->reset_seconds = 8;
  car->add<engine::MeshRenderer>()->mesh = "car_body." + look;
  auto* sound = car->add<CarSound>();
  sound->idle_volume = 0.2f;
  sound->full_volume = 0.55f;
  return car;
}

void Traffic::make_pool() {
  const int want = budget();
  while (static_cast<int>(pool_.size()) < want) pool_.push_back({make_car(static_cast<int>(pool_.size())), false});
}

void Traffic::on_enable() {
  random_.seed(static_cast<std::uint32_t>(seed));
  next_think_ = 0;
}

void Traffic::on_disable() {
  for (Slot& s : pool_)
    if (engine::GameObject* car = s.car.get(); car && s.driving) retire(s, *car);
}

void Traffic::on_frame() {
  const double now = object().world().time().scaled;
  if (now < next_think_) return;
  next_think_ = now + std::max(0.05f, think_interval);
  think();
}

bool Traffic::give_route(vehicle::AiDriver& ai, Vec3 from, Vec3 heading) {
  roads::LanePosition at = net_->nearest_lane(from, heading);
  if (at.lane < 0) return false;
  // A random way on from here, turn by turn, until it is long enough or comes to a dead end; the
  // driver gets the quickest route to where it ends.
  int lane = at.lane;
  float run = net_->lanes()[lane].length() - at.along;
  for (int hops = 0; run < way_min && hops < 24; ++hops) {
    const std::vector<int>& turns = net_->turns_from(lane);
    if (turns.empty()) break;
    std::uniform_int_distribution<std::size_t> pick(0, turns.size() - 1);
    const roads::Turn& turn = net_->turns()[turns[pick(random_)]];
    if (turn.kind == roads::TurnKind::u_turn && turns.size() > 1) continue;
    lane = turn.to_lane;
    run += turn.length + net_->lanes()[lane].length();
  }
  const roads::Lane& last = net_->lanes()[lane];
  Vec3 to = last.point_at(std::max(0.0f, last.length() - 6));
  if (flat_distance(to, from) < 20 && lane == at.lane) return false;
  roads::Route way = net_->find_route(from, to, heading);
  if (way.empty()) return false;
  ai.drive_route(net_, std::move(way));
  return true;
}

bool Traffic::try_spawn(engine::GameObject& car, Vec3 around) {
  const auto& lanes = net_->lanes();
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<std::size_t> pick(0, lanes.size() - 1);
  for (int attempt = 0; attempt < 12; ++attempt) {
    const roads::Lane& lane = lanes[pick(random_)];
    if (lane.length() < 12) continue;
    // Somewhere on the lane's stretch that lies within the ring round the focus.
    float near_along = along_nearest(lane, around);
    float along = std::clamp(near_along + (unit(random_) * 2 - 1) * radius, 4.0f, lane.length() - 4);
    Vec3 p = lane.point_at(along);
    float d = flat_distance(p, around);
    if (d < spawn_min || d > radius || !out_of_view(object().world(), p, sight)) continue;
    bool clear = std::none_of(pool_.begin(), pool_.end(), [&](const Slot& s) {
      engine::GameObject* other = s.car.get();
      return s.driving && other && flat_distance(other->position(), p) < clear_of_cars;
    });
    if (!clear) continue;
    if (vehicle::Car* player = vehicle::player_car(object().world());
        player && flat_distance(player->object().position(), p) < clear_of_cars)
      continue;
    auto* ai = car.get<vehicle::AiDriver>();
    Vec3 heading = lane.direction();
    if (!ai || !give_route(*ai, p, heading)) continue;
    car.set_pose(p + Vec3{0, 0.05f, 0}, engine::look_rotation(Vec3{heading.x, 0, heading.z}.normalized()));
    car.set_active(true);
    if (auto* rb = car.get<engine::Rigidbody>()) {
      rb->move_to_object();
      // Rolling already, at a share of the limit: a car at rest mid-lane would hold up the others.
      rb->set_velocity(heading * (std::min(lane.speed, speed) * 0.6f / kmh_per_ms));
      rb->set_angular_velocity({});
    }
    return true;
  }
  return false;
}

void Traffic::retire(Slot& slot, engine::GameObject& car) {
  car.set_active(false);
  slot.driving = false;
  ++retired_;
}

void Traffic::think() {
  if (!active_and_enabled()) return;
  net_ = network_.get(network);
  if (!net_ || net_->lanes().empty()) return;
  make_pool();
  engine::GameObject* f = focus_object();
  if (!f) return;
  const Vec3 around = f->position();
  // Retire first, so a car far behind frees its slot for one ahead in the same pass.
  for (Slot& s : pool_) {
    engine::GameObject* car = s.car.get();
    if (!car || !s.driving) continue;
    float d = flat_distance(car->position(), around);
    auto* ai = car->get<vehicle::AiDriver>();
    bool far = d > retire_distance;
    // At the end of its way: another way if the player may see it, else off the road.
    if (!far && ai && ai->arrived() && !give_route(*ai, car->position(), car->forward())) far = true;
    if (far && out_of_view(object().world(), car->position(), sight)) retire(s, *car);
    else if (d > retire_distance * 1.5f) retire(s, *car);  // lost far off: gone whatever the view
  }
  // A couple of cars a pass: filling the budget spreads over a few seconds.
  int budget = 2;
  for (Slot& s : pool_) {
    if (budget == 0) break;
    engine::GameObject* car = s.car.get();
    if (!car || s.driving) continue;
    --budget;
    if (try_spawn(*car, around)) {
      s.driving = true;
      ++spawned_;
    }
  }
}

namespace {
const engine::Registration<Traffic> traffic_type("Traffic", [](auto& t) {
  t.field("network", &Traffic::network);
  t.field("cars", &Traffic::cars);
  t.property("budget", &Traffic::budget);
  t.field("radius", &Traffic::radius);
  t.field("spawn_min", &Traffic::spawn_min);
  t.field("sight", &Traffic::sight);
  t.field("retire_distance", &Traffic::retire_distance);
  t.field("speed", &Traffic::speed);
  t.field("think_interval", &Traffic::think_interval);
  t.field("models", &Traffic::models);
  t.field("focus", &Traffic::focus);
  t.field("seed", &Traffic::seed);
  t.property("driving", &Traffic::driving);
  t.property("pool_size", &Traffic::pool_size);
  t.property("spawned", &Traffic::spawned);
  t.property("retired", &Traffic::retired);
  t.handler("think", &Traffic::think);
});
}  // namespace

}  // namespace streets
