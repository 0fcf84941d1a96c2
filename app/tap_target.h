#pragma once
// Whether a finger can press a UI element, as the console's `press` and the soak's monkey decide
// it: the element is active in the hierarchy, something on it or its parents takes a press, it has
// an area on the screen, and a touch at its point reaches it (nothing else covers it there).
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace engine {
class Component;
class GameObject;
class World;
}  // namespace engine

namespace app {

struct TapTarget {
  engine::Component* target = nullptr;  // the Button, Slider or InputField the touch reaches
  engine::Vec2 point;                   // where the finger goes, in screen pixels
  std::string refusal;                  // why it cannot be pressed; empty when it can
  bool ok() const { return refusal.empty(); }
};

// The press of `object` at its centre or, on a slider, at `slider_at` (0 left .. 1 right).
TapTarget find_tap_target(engine::World& world, engine::GameObject& object,
                          std::optional<double> slider_at = std::nullopt);

// Every Button, Slider and InputField a finger can press now, in load order.
std::vector<engine::GameObject*> tappable_objects(engine::World& world);

}  // namespace app
