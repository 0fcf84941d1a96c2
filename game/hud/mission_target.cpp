/*
 * Each late update picks the first active target and the player's car, then hands them to the
 * arrow, the map and the route line; when either is absent, all three are released. `shown_` and
 * `shown_car_` remember the pair handed out last: a change in either forces a new route, and both
 * null means there is nothing to release. The road network is searched only on such a change or
 * when the car has strayed, while the arrow and the map are written every frame.
 */
#include "game/hud/mission_target.h"

#include <algorithm>

#include "roads/network_library.h"
#include "vehicle/car.h"

namespace {

// The scene's first component of the type, switched on or not.
template <typename T>
T* first_of(engine::World& world) {
  // Switched-off components have to be included because release() leaves the arrow's and the
  // line's objects inactive, and a search of active ones could miss them.
  auto all = world.find_all(engine::type_of<T>(), true);
  return all.empty() ? nullptr : static_cast<T*>(all.front());
}

}  // namespace

// Looked up afresh on each call, so an earlier entry that is switched on again takes over from a
// later one.
engine::GameObject* MissionTarget::current() const {
  for (const auto& t : targets)
    if (engine::GameObject* o = t.get(); o && o->active_in_hierarchy()) return o;
  return nullptr;
}

void MissionTarget::on_start() {
  // A mission's own file cannot name the scene's one arrow, route line and map: found by type.
  if (!arrow.get()) arrow = first_of<GuidanceArrow>(object().world());
  if (!line.get()) line = first_of<RouteLine>(object().world());
  if (!minimap.get()) minimap = first_of<Minimap>(object().world());
}

void MissionTarget::on_late() {
  engine::GameObject* target = current();
  vehicle::Car* driven = vehicle::player_car(object().world());
  engine::GameObject* car = driven ? &driven->object() : nullptr;
  // Without a car the route has no start, so this case is treated like having no target.
  if (!target || !car) return release();

  if (GuidanceArrow* a = arrow.get()) {
    a->car = car;
    a->target = target;
    if (!a->object().active_self()) a->object().set_active(true);
  }
  if (Minimap* m = minimap.get()) m->target = target;
  if (RouteLine* l = line.get(); l && draw_route) {
    bool strayed = false;
    // The distance is taken in the XZ plane and compared squared: with the default of 30 the limit
    // is 900. It runs to the route's points, not to the segments between them, so points should
    // lie less than twice `reroute_distance` apart. An empty line never counts as strayed.
    if (!l->points().empty()) {
      engine::Vec3 d = l->points().front() - car->position();
      float nearest = d.x * d.x + d.z * d.z;
      for (const engine::Vec3& p : l->points()) {
        engine::Vec3 e = p - car->position();
        nearest = std::min(nearest, e.x * e.x + e.z * e.z);
      }
      strayed = nearest > reroute_distance * reroute_distance;
    }
    if (target != shown_ || car != shown_car_ || strayed) show_route(*car, *target);
  }
  // These two are only compared, never dereferenced, so they may outlive the objects they pointed
  // to.
  shown_ = target;
  shown_car_ = car;
}

// Needs `line` to be set, which on_late() checks before calling. If the network is not found, the
// route is the target's position alone, and the band runs straight from the car to it.
void MissionTarget::show_route(engine::GameObject& car, engine::GameObject& target) {
  RouteLine* l = line.get();
  std::vector<engine::Vec3> points;
  if (auto net = roads::network(network)) {
    roads::Route route = net->find_route(car.position(), target.position(), car.forward());
    for (const roads::RoutePoint& p : route.points) points.push_back(p.position);
  }
  // The last stretch, off the lane onto the target itself.
  points.push_back(target.position());
  l->set_route(std::move(points));
  l->car = &car;
  if (!l->object().active_self()) l->object().set_active(true);
}

void MissionTarget::release() {
  // Lets on_late() call this on every idle frame. Without it, an idle MissionTarget would keep
  // switching off an arrow and a line that another one may be using.
  if (!shown_ && !shown_car_) return;
  shown_ = shown_car_ = nullptr;
  if (GuidanceArrow* a = arrow.get()) {
    a->target = nullptr;
    a->object().set_active(false);
  }
  if (Minimap* m = minimap.get()) m->target = nullptr;
  if (RouteLine* l = line.get()) {
    l->clear_route();
    l->object().set_active(false);
  }
}

void MissionTarget::on_disable() { release(); }

namespace {
const engine::Registration<MissionTarget> mission_target_type("MissionTarget", [](auto& t) {
  t.field("targets", &MissionTarget::targets);
  t.field("arrow", &MissionTarget::arrow);
  t.field("line", &MissionTarget::line);
  t.field("minimap", &MissionTarget::minimap);
  t.field("network", &MissionTarget::network);
  t.field("draw_route", &MissionTarget::draw_route);
  t.field("reroute_distance", &MissionTarget::reroute_distance);
});
}  // namespace
