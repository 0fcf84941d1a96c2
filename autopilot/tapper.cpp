/*
 * Finds buttons by the handler they call and touches them at their centre. Taps and presses go
 * through the same check first, where an empty string means the touch may go ahead and other text
 * says why not.
 */
#include "autopilot/tapper.h"

#include <fmt/format.h>

#include "engine/components/ui.h"
#include "engine/components/ui_input.h"

namespace autopilot {

namespace {

bool calls(const engine::EventList& list, std::string_view handler) {
  for (const engine::EventBinding& b : list.bindings)
    if (b.handler == handler) return true;
  return false;
}

}  // namespace

std::string why_not_tappable(engine::World& world, engine::GameObject& button) {
  if (!button.active_in_hierarchy()) return fmt::format("{} is not shown", button.path());
  engine::Component* target = engine::ui::interactable_of(button);
  if (!target) return fmt::format("{} is not interactable", button.path());
  const engine::ui::Rect r = engine::ui::screen_rect(button);
  // The negated test also refuses a NaN width or height.
  if (!(r.w > 0 && r.h > 0)) return fmt::format("{} has no area on the screen", button.path());
  engine::GameObject* hit = engine::ui::hit_test(world, r.centre());
  // Compares interactables, not objects, so a hit on another object still counts when it resolves
  // to the same component.
  if (!hit || engine::ui::interactable_of(*hit) != target)
    return fmt::format("{} is covered (a touch at its centre goes to {})", button.path(), hit ? hit->path() : "nothing");
  return "";
}

engine::GameObject* find_button(engine::World& world, std::string_view handler, bool on_down) {
  return find_button(world, world.find_all(engine::type_of<engine::Button>()), handler, on_down);
}

engine::GameObject* find_button(engine::World& world, const std::vector<engine::Component*>& buttons,
                                std::string_view handler, bool on_down) {
  for (engine::Component* c : buttons) {
    auto* b = static_cast<engine::Button*>(c);
    // A match that can't be tapped is passed over, so a hidden duplicate doesn't mask a later one
    // on show.
    if (!calls(on_down ? b->onDown : b->onClick, handler)) continue;
    if (why_not_tappable(world, b->object()).empty()) return &b->object();
  }
  return nullptr;
}

std::string tap(engine::World& world, engine::GameObject& button) {
  std::string why = why_not_tappable(world, button);
  if (why.empty()) engine::ui::tap(world, engine::ui::screen_rect(button).centre());
  return why;
}

std::string Finger::press(engine::World& world, engine::GameObject& button) {
  // Already down counts as success, even for a different button; lift first to press another.
  if (down_) return "";
  std::string why = why_not_tappable(world, button);
  if (!why.empty()) return why;
  // Kept for the lift, which then needs no button and works after it has gone.
  at_ = engine::ui::screen_rect(button).centre();
  engine::ui::pointer_down(world, id_, at_);
  down_ = true;
  return "";
}

void Finger::lift(engine::World& world) {
  if (!down_) return;
  engine::ui::pointer_up(world, id_, at_);
  down_ = false;
}

}  // namespace autopilot
