#include "game/hud/route_line.h"

namespace hud {

std::vector<engine::Vec3> route_ahead(const std::vector<engine::Vec3>& route, engine::Vec3 from) {
  if (route.empty()) return {};
  std::size_t nearest = 0;
  float best = 1e30f;
  for (std::size_t i = 0; i < route.size(); ++i) {
    engine::Vec3 d = route[i] - from;
    float dist = d.x * d.x + d.z * d.z;
    if (dist < best) best = dist, nearest = i;
  }
  // Start at the car itself, so the band never leaves a gap under its nose.
  std::vector<engine::Vec3> out{{from.x, route[nearest].y, from.z}};
  // Skip the nearest point when it already lies behind the car on the way to the next one.
  std::size_t first = nearest;
  if (nearest + 1 < route.size()) {
    engine::Vec3 along = route[nearest + 1] - route[nearest], to_car = from - route[nearest];
    if (along.x * to_car.x + along.z * to_car.z > 0) first = nearest + 1;
  }
  out.insert(out.end(), route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
  return out;
}

}  // namespace hud

namespace {
const char* const kHolder = "Line";
}  // namespace

void RouteLine::set_route(std::vector<engine::Vec3> points) {
  points_ = std::move(points);
  from_code_ = true;
  dirty_ = true;
}

engine::GameObject* RouteLine::holder() {
  engine::GameObject* h = object().child(kHolder);
  if (!h) h = object().world().create_object(kHolder, &object());
  return h;
}

void RouteLine::on_start() {
  if (from_code_) return;
  if (engine::GameObject* r = route.get()) points_ = decor::child_positions(*r);
  dirty_ = true;
}

void RouteLine::on_late() {
  std::vector<engine::Vec3> shown = points_;
  if (engine::GameObject* c = car.get(); c && c->active_in_hierarchy()) shown = hud::route_ahead(points_, c->position());
  for (engine::Vec3& p : shown) p.y += lift;
  if (!dirty_ && shown == drawn_) return;
  drawn_ = std::move(shown);
  dirty_ = false;
  pieces_.show(*holder(), drawn_, false, {width, 0.03f, color, true});
}

void RouteLine::on_disable() {
  if (engine::GameObject* h = object().child(kHolder)) pieces_.hide(*h);
  dirty_ = true;
}

namespace {
const engine::Registration<RouteLine> route_line_type("RouteLine", [](auto& t) {
  t.field("route", &RouteLine::route);
  t.field("car", &RouteLine::car);
  t.field("width", &RouteLine::width);
  t.field("lift", &RouteLine::lift);
  t.field("color", &RouteLine::color);
  t.property("segments_shown", &RouteLine::segments_shown);
});
}  // namespace
