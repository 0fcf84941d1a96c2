/*
 * Turns the engine's action names into the store keys that hold the key and pad bindings.
 */
#include "game/core/settings_keys.h"

namespace stored {
namespace {

std::string camel(engine::DriveAction a) {
  std::string out;
  bool up = true;
  for (char c : engine::action_name(a)) {
    if (c == '_') {
      up = true;
      continue;
    }
    // Expects a..z at the start and after an underscore: steer_left becomes SteerLeft.
    out += up ? static_cast<char>(c - 'a' + 'A') : c;
    up = false;
  }
  return out;
}

}  // namespace

StringKey KeyBinding(engine::DriveAction a) { return StringKey("Key" + camel(a)); }
StringKey PadBinding(engine::DriveAction a) { return StringKey("Pad" + camel(a)); }

}  // namespace stored
