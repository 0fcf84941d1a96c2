#pragma once
// Which keyboard key and which gamepad control drive each action, for the whole run, and the
// listening step of a rebinding screen. Keys go by their scancode names as SDL spells them ("W",
// "Up", "Space", "Left Shift"), pad controls by SDL's game-controller names ("a", "dpleft",
// "leftshoulder", "righttrigger"). The window front end reads both every frame; the arrow keys
// and the left stick always drive as well, whatever is bound.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DriveAction { accelerate = 0, brake, steer_left, steer_right, handbrake, run, count };
inline constexpr int drive_action_count = static_cast<int>(DriveAction::count);

// "accelerate", "brake", "steer_left", "steer_right", "handbrake", "run".
std::string_view action_name(DriveAction a);
std::optional<DriveAction> action_named(std::string_view name);

struct KeyBindings {
  std::array<std::string, drive_action_count> keys;
  std::array<std::string, drive_action_count> pad;

  static KeyBindings defaults();
  const std::string& key(DriveAction a) const { return keys[static_cast<int>(a)]; }
  const std::string& pad_control(DriveAction a) const { return pad[static_cast<int>(a)]; }
  // Binds `name` to `a`; an action that had that name before takes `a`'s old one, so no key ever
  // drives two actions.
  void bind_key(DriveAction a, const std::string& name);
  void bind_pad(DriveAction a, const std::string& name);
};

KeyBindings& key_bindings();

// Pad controls a player may bind: the face buttons but B (it is Back everywhere), shoulders,
// triggers, stick clicks and the d-pad.
bool bindable_pad_control(std::string_view name);

// The rebinding screen's listening step: set `listening`, and the front end hands the next key or
// pad control pressed here (Esc or the pad's B cancels: both stay empty) and clears `listening`.
struct BindingCapture {
  bool listening = false;
  std::string key;
  std::string pad;
  void listen() {
    listening = true;
    key.clear();
    pad.clear();
  }
};

BindingCapture& binding_capture();

// What a front end does with a key or pad control pressed while the capture listens: takes it
// (Escape, or the pad's "b" or "back", cancels), stops listening and returns true; false when
// nothing listens. A pad control that cannot be bound is taken as a cancel.
bool offer_key(const std::string& scancode_name);
bool offer_pad_control(const std::string& name);

}  // namespace engine
