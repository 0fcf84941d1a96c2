#pragma once
// RouteLine: the way to go, drawn on the road as a bright band from the car through the route's
// points still ahead of it. Points the car has passed stay dropped (a route is driven once), so
// past the last point the band is gone until a new route is set.
//
// The route comes from code (set_route, e.g. a path found on the road network) or, in a scene,
// from the children of `route`.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/decor/line_strip.h"

namespace hud {

// The index of the first point of `route` still ahead of `from`, never before `done` (points
// already passed): the nearest point from `done` on, or the one after it once `from` lies past it
// along the route. route.size() once the last point is passed.
std::size_t route_progress(const std::vector<engine::Vec3>& route, engine::Vec3 from, std::size_t done);
// What the band shows: from `from` (at the route's height) through the points from `first` on;
// nothing once every point is passed.
std::vector<engine::Vec3> route_ahead(const std::vector<engine::Vec3>& route, engine::Vec3 from, std::size_t first);

}  // namespace hud

class RouteLine : public engine::Component {
 public:
  engine::Ref<engine::GameObject> route;  // children are the route's points, in order
  engine::Ref<engine::GameObject> car;    // optional: drop what lies behind it
  float width = 1.4f;
  float lift = 0.06f;  // metres above the points
  engine::Color color{0.2f, 0.75f, 1, 1};

  void set_route(std::vector<engine::Vec3> points);
  void clear_route() { set_route({}); }
  const std::vector<engine::Vec3>& points() const { return points_; }
  int segments_shown() const { return pieces_.bars_shown(); }

  void on_start() override;
  void on_late() override;
  void on_disable() override;

 private:
  engine::GameObject* holder();
  std::vector<engine::Vec3> points_;
  std::vector<engine::Vec3> drawn_;
  decor::LinePieces pieces_;
  std::size_t progress_ = 0;
  bool from_code_ = false;
  bool dirty_ = true;
};
