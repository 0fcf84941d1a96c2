/*
 * Holds the process-wide tables that tie each action to a key and a pad control, and the one-shot
 * capture behind a rebinding screen. A capture starts with listen(), ends with the first press
 * offered, and leaves a name that can go to bind_key() or bind_pad(). Both tables are indexed by
 * DriveAction, so their entries follow the enum's order.
 */
#include "engine/components/key_bindings.h"

#include <algorithm>

namespace engine {
namespace {
constexpr std::array<std::string_view, drive_action_count> names = {"accelerate", "brake",     "steer_left",
                                                                     "steer_right", "handbrake", "run"};

void bind(std::array<std::string, drive_action_count>& table, DriveAction a, const std::string& name) {
  const int i = static_cast<int>(a);
  // The old holder takes over `a`'s name before that name is overwritten. From the defaults,
  // binding "W" to steer_left gives accelerate "A".
  for (int j = 0; j < drive_action_count; ++j)
    if (j != i && table[j] == name) table[j] = table[i];
  table[i] = name;
}
}  // namespace

std::string_view action_name(DriveAction a) { return names[static_cast<int>(a)]; }

std::optional<DriveAction> action_named(std::string_view name) {
  for (int i = 0; i < drive_action_count; ++i)
    if (names[i] == name) return static_cast<DriveAction>(i);
  return std::nullopt;
}

KeyBindings KeyBindings::defaults() {
  KeyBindings b;
  b.keys = {"W", "S", "A", "D", "Space", "Left Shift"};
  b.pad = {"righttrigger", "lefttrigger", "dpleft", "dpright", "a", "leftstick"};
  return b;
}

void KeyBindings::bind_key(DriveAction a, const std::string& name) { bind(keys, a, name); }
void KeyBindings::bind_pad(DriveAction a, const std::string& name) { bind(pad, a, name); }

KeyBindings& key_bindings() {
  static KeyBindings b = KeyBindings::defaults();
  return b;
}

bool bindable_pad_control(std::string_view name) {
  static constexpr std::string_view ok[] = {"a",         "x",          "y",        "leftshoulder", "rightshoulder",
                                            "lefttrigger", "righttrigger", "leftstick", "rightstick",   "dpup",
                                            "dpdown",    "dpleft",     "dpright"};
  return std::find(std::begin(ok), std::end(ok), name) != std::end(ok);
}

BindingCapture& binding_capture() {
  static BindingCapture c;
  return c;
}

bool offer_key(const std::string& scancode_name) {
  BindingCapture& c = binding_capture();
  if (!c.listening) return false;
  c.listening = false;
  // A cancel needs no mark of its own: listen() emptied `key`, and it stays empty.
  if (scancode_name != "Escape" && scancode_name != "AC Back") c.key = scancode_name;
  return true;
}

bool offer_pad_control(const std::string& name) {
  BindingCapture& c = binding_capture();
  if (!c.listening) return false;
  c.listening = false;
  // "b" and "back" are not in the bindable list, so they cancel here without a test by name.
  if (bindable_pad_control(name)) c.pad = name;
  return true;
}

}  // namespace engine
