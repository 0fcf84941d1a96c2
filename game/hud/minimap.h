#pragma once
// Minimap: the road network seen from above, north (+Z) up, with markers for the player (an
// arrow turned to the car's heading), opponents, police and a target. The roads are drawn once
// into a picture from polylines in world XZ; markers are small images placed over it every frame.
// A marker outside the map is held at its edge, on the line from the centre towards it, so the
// way to a far target still shows.
//
// Roads come from code (set_roads, e.g. from the road network) or, in a scene, from `roads`:
// objects whose children are the points of one road each. Markers name their objects, or, for
// a HUD kept in its own file, come from the player's car and the cars with `opponent_tag`; every
// active MapMarker of the scene shows too, under the player's arrow.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/reflect.h"
#include "engine/gen/image.h"

namespace hud {

using Polyline = std::vector<engine::Vec2>;  // world X, Z

// The square of world XZ the map shows.
struct MapView {
  engine::Vec2 lo, hi;
};
// The smallest square round every road point, widened by `margin` metres on each side.
MapView fit_view(const std::vector<Polyline>& roads, float margin);

struct MapPoint {
  engine::Vec2 uv;  // 0..1 across the map, y down (north at the top)
  bool clipped = false;
};
// Where a world point lies on the map; points beyond `inset` of the edge are pulled back onto it.
MapPoint project(const MapView& view, engine::Vec3 world, float inset);

// The player arrow's frame (0..kHeadingFrames-1) for a forward direction: 0 north, clockwise.
int heading_frame(engine::Vec3 forward);

struct RoadStyle {
  engine::Color ground{0.1f, 0.16f, 0.2f, 1};
  engine::Color edge{0.05f, 0.07f, 0.09f, 0.95f};
  engine::Color road{0.86f, 0.9f, 0.94f, 1};
  float road_width = 9;  // metres
};
// The roads drawn into a square picture of `size` pixels.
engine::gen::Image draw_roads(const std::vector<Polyline>& roads, const MapView& view, int size, const RoadStyle& style);

}  // namespace hud

class Minimap : public engine::Component {
 public:
  engine::Ref<engine::Image> map;  // shows the roads; markers become its children
  std::vector<engine::Ref<engine::GameObject>> roads;
  bool closed_roads = false;  // each road in `roads` loops back to its first point
  engine::Ref<engine::GameObject> player;  // unset: the car that takes the player's input, else the walker
  std::vector<engine::Ref<engine::GameObject>> opponents;
  std::string opponent_tag;  // cars with this tag show as opponents too (the scene's traffic)
  std::vector<engine::Ref<engine::GameObject>> police;
  engine::Ref<engine::GameObject> target;
  float margin = 20;       // metres round the roads
  float road_width = 9;    // metres, as drawn
  float marker_size = 30;  // reference pixels
  float edge_inset = 0.05f;
  int picture_size = 256;

  // Replaces the roads (world XZ polylines) and redraws the map.
  void set_roads(std::vector<hud::Polyline> polylines);
  const hud::MapView& view() const { return view_; }
  int road_count() const { return static_cast<int>(polylines_.size()); }
  const std::string& map_picture() const { return picture_; }

  void on_start() override;
  void on_late() override;

 private:
  // Shows marker `slot` (a reused child of the map) for `source` with `picture`.
  void place(int slot, const engine::GameObject& source, const std::string& picture);
  engine::GameObject* icon(int slot);
  std::vector<hud::Polyline> polylines_;
  hud::MapView view_{{-100, -100}, {100, 100}};
  std::string picture_;
};
