/*
 * Holds the route's points and an index of the first one not yet passed; each late update moves
 * the index on and builds the band from the car's position and the points that remain. The index
 * never goes back until a new route resets it to 0. The pieces are rebuilt only when the resulting
 * list differs from the last one drawn, or when `dirty_` asks for it.
 */
#include "game/hud/route_line.h"

namespace hud {

std::size_t route_progress(const std::vector<engine::Vec3>& route, engine::Vec3 from, std::size_t done) {
  if (done >= route.size()) return route.size();
  std::size_t nearest = done;
  float best = 1e30f;
  for (std::size_t i = done; i < route.size(); ++i) {
    engine::Vec3 d = route[i] - from;
    // Height is left out, so a difference in level between car and route points does not affect
    // which is nearest.
    float dist = d.x * d.x + d.z * d.z;
    if (dist < best) best = dist, nearest = i;
  }
  // Past the nearest point when the car lies beyond it along the way through it.
  engine::Vec3 along = nearest + 1 < route.size() ? route[nearest + 1] - route[nearest]
                       : nearest > 0             ? route[nearest] - route[nearest - 1]
                                                 : engine::Vec3{};
  engine::Vec3 to_car = from - route[nearest];
  // A positive dot product means the car is beyond the point. With points at x = 0, 10 and 20 and
  // the car at x = 12, the nearest is index 1, the product is 10 * 2 = 20, and index 2 is
  // returned. The last point uses the direction of the segment leading to it; a lone point has no
  // direction and so never counts as passed.
  bool passed = along.x * to_car.x + along.z * to_car.z > 0;
  return passed ? nearest + 1 : nearest;
}

std::vector<engine::Vec3> route_ahead(const std::vector<engine::Vec3>& route, engine::Vec3 from, std::size_t first) {
  if (first >= route.size()) return {};
  // From the car itself, so the band never leaves a gap under its nose.
  std::vector<engine::Vec3> out{{from.x, route[first].y, from.z}};
  out.insert(out.end(), route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
  return out;
}

}  // namespace hud

namespace {
const char* const kHolder = "Line";
}  // namespace

void RouteLine::set_route(std::vector<engine::Vec3> points) {
  points_ = std::move(points);
  progress_ = 0;
  // Keeps on_start() from replacing a route that was set before the component started.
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
  progress_ = 0;
  dirty_ = true;
}

void RouteLine::on_late() {
  std::vector<engine::Vec3> shown = points_;
  // With no active car the whole route is shown and the progress stays as it was.
  if (engine::GameObject* c = car.get(); c && c->active_in_hierarchy()) {
    progress_ = hud::route_progress(points_, c->position(), progress_);
    shown = hud::route_ahead(points_, c->position(), progress_);
  }
  for (engine::Vec3& p : shown) p.y += lift;
  // A standing car yields the same list, so nothing is rebuilt. `width` and `color` are not
  // compared; a change to them appears with the next redraw.
  if (!dirty_ && shown == drawn_) return;
  drawn_ = std::move(shown);
  dirty_ = false;
  pieces_.show(*holder(), drawn_, false, {width, 0.03f, color, true});
}

void RouteLine::on_disable() {
  pieces_.hide();
  // The points may be unchanged when the component comes back, so the hidden band needs this to be
  // drawn again.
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
