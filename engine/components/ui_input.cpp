/*
 * Turns finger events into holds, clicks, slider values and text focus. A finger going down is
 * bound to the control under it in a per-world table; later moves and the lift act on that bound
 * control, not on whatever lies under the finger by then. Lifting removes the binding first and
 * then compares the control under the point with the bound one to decide on a click or focus.
 */
#include "engine/components/ui_input.h"

#include <map>

namespace engine::ui {
namespace {

// A finger of its own for taps, so a tap never disturbs a finger that is held down.
constexpr int kTapFinger = -1000;

// What each finger went down on. Targets are handles: a finger may outlive its button.
using Fingers = std::map<int, Ref<Component>>;
Fingers& fingers_of(const World& world) {
  static std::map<const World*, Fingers> all;
  return all[&world];
}

// The entry is erased before the caller acts on the target, so a listener run by that action no
// longer finds this finger. Null means an unknown finger or one bound to nothing.
Component* take_finger(const World& world, int finger) {
  Fingers& fingers = fingers_of(world);
  auto it = fingers.find(finger);
  if (it == fingers.end()) return nullptr;
  Component* target = it->second.get();
  fingers.erase(it);
  return target;
}

bool takes_touches(const Component& c) {
  return dynamic_cast<const Button*>(&c) || dynamic_cast<const Slider*>(&c) || dynamic_cast<const InputField*>(&c);
}

bool is_interactable(const Component& c) {
  if (auto* b = dynamic_cast<const Button*>(&c)) return b->interactable;
  if (auto* s = dynamic_cast<const Slider*>(&c)) return s->interactable;
  if (auto* f = dynamic_cast<const InputField*>(&c)) return f->interactable;
  return false;
}

// The target under the point still takes touches through `target`.
bool over(World& world, Vec2 p, const Component* target) {
  GameObject* hit = hit_test(world, p);
  return hit && target && interactable_of(*hit) == target;
}

}  // namespace

// The nearest active control settles the search even when it is not interactable: a Button with
// interactable false inside a Slider gives null, and the Slider does not get the press.
Component* interactable_of(GameObject& object) {
  for (GameObject* at = &object; at; at = at->parent())
    for (auto& c : at->components())
      if (c->active_and_enabled() && takes_touches(*c)) return is_interactable(*c) ? c.get() : nullptr;
  return nullptr;
}

InputField* focused_input(World& world) {
  for (Component* c : world.find_all(type_of<InputField>()))
    if (auto* f = static_cast<InputField*>(c); f->focused() && f->enabled()) return f;
  return nullptr;
}

void pointer_down(World& world, int finger, Vec2 p) {
  // A finger that never reported its lift lets go first, without a click.
  if (auto* held = dynamic_cast<Button*>(take_finger(world, finger))) held->end_hold();

  GameObject* hit = hit_test(world, p);
  Component* target = hit ? interactable_of(*hit) : nullptr;
  if (InputField* editing = focused_input(world); editing && editing != target) editing->submit();
  Ref<Component> handle(target);
  // Bound even when null, so a finger that lands on nothing stays inert until it lifts, even if it
  // slides onto a slider.
  fingers_of(world)[finger] = handle;
  if (auto* button = dynamic_cast<Button*>(handle.get())) {
    button->begin_hold();
  } else if (auto* slider = dynamic_cast<Slider*>(handle.get())) {
    slider->onPress.fire();
    // Listeners of onPress may destroy or disable the slider, so the handle is resolved again
    // before the value is set.
    if (auto* still = dynamic_cast<Slider*>(handle.get()); still && still->active_and_enabled())
      still->set_value(still->value_at(p));
  }
}

void pointer_move(World& world, int finger, Vec2 p) {
  Fingers& fingers = fingers_of(world);
  auto it = fingers.find(finger);
  if (it == fingers.end()) return;
  if (auto* slider = dynamic_cast<Slider*>(it->second.get());
      slider && slider->active_and_enabled() && slider->interactable)
    slider->set_value(slider->value_at(p));
}

void pointer_up(World& world, int finger, Vec2 p) {
  Ref<Component> handle(take_finger(world, finger));
  if (auto* button = dynamic_cast<Button*>(handle.get())) {
    button->end_hold();
    // Looked up again because end_hold may run listeners. Down on A and up over B releases A and
    // clicks neither.
    if (auto* still = dynamic_cast<Button*>(handle.get()); still && over(world, p, still)) still->click();
  } else if (auto* field = dynamic_cast<InputField*>(handle.get())) {
    if (over(world, p, field)) field->focus();
  }
}

void tap(World& world, Vec2 p) {
  pointer_down(world, kTapFinger, p);
  pointer_up(world, kTapFinger, p);
}

void cancel_pointers(World& world) {
  Fingers fingers;
  // Emptying the table first keeps the loop on a local map that listeners cannot change.
  fingers.swap(fingers_of(world));
  for (auto& [finger, target] : fingers)
    if (auto* button = dynamic_cast<Button*>(target.get())) button->end_hold();
}

// Taps are skipped, so a listener running inside a tap sees false here.
bool held_by_finger(const World& world, const Component& target) {
  for (auto& [finger, held] : fingers_of(world))
    if (finger != kTapFinger && held.get() == &target) return true;
  return false;
}

}  // namespace engine::ui
