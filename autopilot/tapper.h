#pragma once
// The autopilot's finger: taps buttons the player can see, the way a finger does (through the UI's
// hit testing, so a hidden or covered button is never tapped), and holds one down.
// Buttons are found by what they do: the handler their onClick (or onDown) calls, as a player
// finds them by their label.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace autopilot {

// Why `button` cannot be tapped now ("" when it can): not shown, not interactable, no area, or
// covered by something else at its centre.
std::string why_not_tappable(engine::World& world, engine::GameObject& button);

// The first button on screen that can be tapped now and whose onClick calls `handler` (onDown,
// with `on_down`); null when none is.
engine::GameObject* find_button(engine::World& world, std::string_view handler, bool on_down = false);
// The same among these buttons (the world's, looked up once for several searches in a frame).
engine::GameObject* find_button(engine::World& world, const std::vector<engine::Component*>& buttons,
                                std::string_view handler, bool on_down = false);

// Taps it at its centre; the error of why_not_tappable, or "" once tapped.
std::string tap(engine::World& world, engine::GameObject& button);

// A finger held on a button until let go (the intro's fast-forward).
class Finger {
 public:
  explicit Finger(int id) : id_(id) {}
  bool down() const { return down_; }
  std::string press(engine::World& world, engine::GameObject& button);
  void lift(engine::World& world);

 private:
  int id_;
  bool down_ = false;
  engine::Vec2 at_;
};

}  // namespace autopilot
