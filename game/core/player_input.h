#pragma once
// PlayerInput: the player's input component, which picks the control scheme (keyboard, gamepad or
// touch) from the device used last while `auto_switch_schemes` is on.
#include <string>

#include "engine/core/world.h"

class PlayerInput : public engine::Component {
 public:
  bool auto_switch_schemes = true;
  std::string current_scheme = "Touch";  // "Keyboard", "Gamepad" or "Touch"

  // A device of `scheme` was used; followed only while switching is on.
  void DeviceUsed(std::string scheme);
};
