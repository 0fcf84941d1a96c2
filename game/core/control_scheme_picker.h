#pragma once
// The input system's player-input component (registered as PlayerInput, the name scenes use): it
// picks the control scheme (keyboard, gamepad or touch) from the device used last while
// `auto_switch_schemes` is on.
#include <string>

#include "engine/core/world.h"

class ControlSchemePicker : public engine::Component {
 public:
  bool auto_switch_schemes = true;
  std::string current_scheme = "Touch";  // "Keyboard", "Gamepad" or "Touch"

  // A device of `scheme` was used; followed only while switching is on.
  void DeviceUsed(std::string scheme);
};
