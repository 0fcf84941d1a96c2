#pragma once
// RouteLine: the way to go, drawn on the road as a bright band through the route's points, from
// the point nearest the car onwards (the part behind the car is dropped as it drives on).
//
// The route comes from code (set_route, e.g. a path found on the road network) or, in a scene,
// from the children of `route`.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/decor/line_strip.h"

namespace hud {

// The route from the point nearest `from` onwards (all of it when `from` is far from every
// point, none for an empty route).
std::vector<engine::Vec3> route_ahead(const std::vector<engine::Vec3>& route, engine::Vec3 from);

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
  bool from_code_ = false;
  bool dirty_ = true;
};
