// AiDriver on the road network: the route it is given, the road users around it, and putting it
// back on its lane when it is stuck.
#include "engine/base/log.h"
#include "roads/network_library.h"
#include "vehicle/ai_driver.h"

namespace vehicle {

namespace {

using engine::Vec3;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

void AiDriver::drive_route(std::shared_ptr<const roads::RoadNetwork> net, roads::Route route) {
  planner_ = net ? std::make_unique<RoadPlanner>(std::move(net), std::move(route)) : nullptr;
  road_route_tried_ = true;
  given_route_ = planner_ != nullptr;
  best_progress_ = 0;
  no_progress_for_ = 0;
}

bool AiDriver::make_chase_route(engine::GameObject& prey) {
  const float dt = static_cast<float>(object().world().time().physics_step);
  chase_route_age_ += dt;
  const Vec3 at = prey.position();
  bool stale = !planner_ || !chase_route_ || planner_->arrived() ||
               flat(at - chase_planned_at_).length() > replan_distance || chase_route_age_ > 3;
  if (!stale) return true;
  // Planned at most once a second: a lookup walks every lane.
  if (planner_ && chase_route_ && chase_route_age_ < 1) return true;
  auto net = roads::network(network);
  if (!net) return false;
  roads::Route route = net->find_route(object().position(), at, object().forward());
  // No way on from the lane it is heading along (one that only leads into a one-way end): turn
  // round onto a lane the other way.
  if (route.empty()) route = net->find_route(object().position(), at, -object().forward());
  chase_route_age_ = 0;
  chase_planned_at_ = at;
  if (route.empty()) return planner_ != nullptr;
  planner_ = std::make_unique<RoadPlanner>(std::move(net), std::move(route));
  chase_route_ = true;
  best_progress_ = 0;
  no_progress_for_ = 0;
  return true;
}

bool AiDriver::make_road_route() {
  // A chase on the network drives the way to the chased car, whatever the named route.
  if (!network.empty() && !given_route_) {
    engine::GameObject* p = prey();
    if (p && p->active_in_hierarchy()) return make_chase_route(*p);
    if (chase_route_) {
      // The chase is over: back to the configured route.
      chase_route_ = false;
      road_route_tried_ = false;
      planner_.reset();
    }
  }
  // A level that gives the car another route or destination takes effect at once.
  engine::GameObject* to = destination.get();
  bool changed = network != planned_network_ || road_route != planned_route_ || to != planned_destination_.get();
  if (road_route_tried_ && (!changed || given_route_)) return planner_ != nullptr;
  road_route_tried_ = true;
  planned_network_ = network;
  planned_route_ = road_route;
  planned_destination_ = to;
  planner_.reset();
  best_progress_ = 0;
  no_progress_for_ = 0;
  if (network.empty()) return false;
  auto net = roads::network(network);
  if (!net) return false;
  roads::Route route;
  if (!road_route.empty()) {
    const roads::NamedRoute* named = net->named_route(road_route);
    if (!named) {
      engine::log::error("AiDriver on {}: network {} has no route {}", object().name(), network, road_route);
      return false;
    }
    route = net->route_through(*named);
  } else if (to) {
    route = net->find_route(object().position(), to->position(), object().forward());
  }
  if (route.empty()) return false;
  planner_ = std::make_unique<RoadPlanner>(std::move(net), std::move(route));
  return true;
}

std::vector<RoadUser> AiDriver::road_users() const {
  std::vector<RoadUser> out;
  // The chased car is no one to keep a distance from.
  const engine::GameObject* chased = prey();
  for (engine::Component* c : object().world().find_all(engine::type_of<Car>())) {
    if (&c->object() == &object() || &c->object() == chased) continue;
    RoadUser u;
    u.position = c->object().position();
    if (auto* rb = c->object().get<engine::Rigidbody>(); rb && rb->body()) u.velocity = rb->velocity();
    out.push_back(u);
  }
  return out;
}

int AiDriver::laps() const {
  if (!planner_) return laps_;
  const roads::Route& r = planner_->route();
  return r.loop && r.length() > 0 ? static_cast<int>(planner_->progress() / r.length()) : 0;
}

std::string AiDriver::waiting() const {
  switch (waiting_) {
    case RoadPlan::Wait::car_ahead: return "car";
    case RoadPlan::Wait::signal: return "signal";
    case RoadPlan::Wait::junction: return "junction";
    case RoadPlan::Wait::end: return "end";
    case RoadPlan::Wait::none: break;
  }
  return "";
}

float AiDriver::plan_on_roads(float speed_ms, float dt) {
  PlannerSettings s;
  s.target_speed = target_speed;
  s.keep_limits = keep_limits;
  s.obey_signals = obey_signals;
  s.gap = follow_gap;
  s.time_gap = time_gap;
  // Planned with half of what the brakes give: room for the pedal to catch up.
  s.braking = std::min(braking * 0.5f, 4.0f);
  // Tighter than on a race line: a city corner is driven in its lane, not cut.
  s.lookahead = std::min(lookahead, 4.0f);
  // Other cars are looked up a few times a second: the city holds thousands of objects.
  users_age_ -= dt;
  if (users_age_ <= 0) {
    users_ = road_users();
    users_age_ = 0.25f;
  }
  RoadPlan plan = planner_->plan(object().position(), object().forward(), speed_ms,
                                 object().world().time().scaled, users_, s);
  waiting_ = plan.waiting;
  // Headway on the road is progress along the route; waiting for a light or a car is not being
  // stuck.
  if (plan.waiting != RoadPlan::Wait::none || planner_->progress() > best_progress_ + 2) {
    best_progress_ = std::max(best_progress_, planner_->progress());
    no_progress_for_ = 0;
  } else {
    no_progress_for_ += dt;
  }
  road_aim_ = plan.aim;
  return plan.speed;
}

void AiDriver::reset_onto_route() {
  if (!planner_) return;
  const roads::Route& r = planner_->route();
  float at = planner_->progress();
  Vec3 p = r.point_at(at), ahead = flat(r.point_at(at + 4) - p);
  engine::Quat facing = ahead.length() > 1e-3f ? engine::look_rotation(ahead.normalized()) : object().rotation();
  object().set_pose(p + Vec3{0, 0.05f, 0}, facing);
  if (auto* rb = object().get<engine::Rigidbody>()) {
    rb->move_to_object();
    rb->set_velocity({});
    rb->set_angular_velocity({});
  }
  ++resets_;
  stuck_for_ = reverse_left_ = no_progress_for_ = upside_down_for_ = 0;
}

}  // namespace vehicle
