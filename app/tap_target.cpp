/*
 * Decides whether a touch would really reach a UI element by going through the steps of a press:
 * activity, a component to take it, a visible area, then a hit test at the chosen point. The first
 * failing step writes the refusal and, except for the hit test, returns at once. The listing of
 * tappable objects runs the same decision on each candidate.
 */
#include "app/tap_target.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace app {
namespace {

// The first inactive object from the top, for the message of a press that cannot happen.
const engine::GameObject* inactive_ancestor(const engine::GameObject& o) {
  // The walk goes on to the root and overwrites earlier finds, so the topmost inactive object
  // wins.
  const engine::GameObject* found = nullptr;
  for (const engine::GameObject* at = &o; at; at = at->parent())
    if (!at->active_self()) found = at;
  return found;
}

}  // namespace

TapTarget find_tap_target(engine::World& world, engine::GameObject& o, std::optional<double> slider_at) {
  TapTarget t;
  const std::string path = o.path();
  if (!o.active_in_hierarchy()) {
    const engine::GameObject* off = inactive_ancestor(o);
    t.refusal = off && off != &o ? fmt::format("{} is not active in the hierarchy ({} is inactive)", path, off->path())
                                 : fmt::format("{} is not active", path);
    return t;
  }
  t.target = engine::ui::interactable_of(o);
  if (!t.target) {
    t.refusal = fmt::format("{} is not interactable (no enabled, interactable Button, Slider or InputField)", path);
    return t;
  }
  const engine::ui::Rect r = engine::ui::screen_rect(o);
  // Written as a negation so that a NaN size is refused too.
  if (!(r.w > 0 && r.h > 0)) {
    t.refusal = fmt::format("{} has no area on the screen (is it under a canvas?)", path);
    return t;
  }
  t.point = r.centre();
  if (slider_at && dynamic_cast<engine::Slider*>(t.target)) {
    // The slider's own rectangle is used, since the object pressed may be a part of it; the height
    // stays at the centre of that object.
    const engine::ui::Rect sr = engine::ui::screen_rect(t.target->object());
    t.point.x = sr.x + static_cast<float>(*slider_at) * sr.w;
    // Keeps the point half a pixel inside the right edge: a slider at x 100, 200 wide, gives 150
    // for 0.25, but 299.5 rather than 300 for 1.
    t.point.x = std::fmin(t.point.x, sr.x + sr.w - 0.5f);
  }
  // Components are compared, not objects, so a hit on another object that resolves to the same
  // control still counts.
  engine::GameObject* hit = engine::ui::hit_test(world, t.point);
  if (!hit)
    t.refusal = fmt::format("nothing takes a touch at ({}, {}), the centre of {}", t.point.x, t.point.y, path);
  else if (engine::ui::interactable_of(*hit) != t.target)
    t.refusal = fmt::format("{} is covered: a touch at ({}, {}) goes to {}", path, t.point.x, t.point.y, hit->path());
  return t;
}

// Results are grouped by type, Buttons first, then Sliders and InputFields; each is tested at its
// centre.
std::vector<engine::GameObject*> tappable_objects(engine::World& world) {
  std::vector<engine::GameObject*> out;
  for (const engine::TypeInfo* type :
       {&engine::type_of<engine::Button>(), &engine::type_of<engine::Slider>(), &engine::type_of<engine::InputField>()})
    for (engine::Component* c : world.find_all(*type))
      if (find_tap_target(world, c->object()).ok()) out.push_back(&c->object());
  return out;
}

}  // namespace app
