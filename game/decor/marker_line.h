#pragma once
// MarkerLine: draws a line through the marker children of a track object, in child order (the
// order a lap drives them), so a race track or a patrol loop can be seen in the scene. The line
// follows markers that move; its pieces live in a child "Line" of the line's own object.
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/decor/line_strip.h"

class MarkerLine : public engine::Component {
 public:
  engine::Ref<engine::GameObject> track;  // unset: this object's own children
  bool closed = true;                     // back from the last marker to the first
  float width = 0.6f;
  float lift = 0.05f;  // metres above the markers, so the line sits on the road and not in it
  engine::Color color{1, 0.85f, 0.1f, 1};

  // The markers' positions the line is drawn through now (lifted).
  std::vector<engine::Vec3> points() const;
  int segments_shown() const { return pieces_.bars_shown(); }

  void on_enable() override;
  void on_late() override;
  void on_disable() override;

 private:
  engine::GameObject* holder();
  void redraw();
  decor::LinePieces pieces_;
  std::vector<engine::Vec3> drawn_;
  bool dirty_ = true;
};
