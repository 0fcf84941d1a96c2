/*
 * Stores whatever scheme name a device report carries, as given, and leaves the current one alone
 * while switching is off; scenes reach both by name.
 */
#include "game/core/control_scheme_picker.h"

void ControlSchemePicker::DeviceUsed(std::string scheme) {
  if (auto_switch_schemes) current_scheme = std::move(scheme);
}

namespace {
const engine::Registration<ControlSchemePicker> player_input_type("PlayerInput", [](auto& t) {
  t.field("auto_switch_schemes", &ControlSchemePicker::auto_switch_schemes);
  t.field("current_scheme", &ControlSchemePicker::current_scheme);
  t.handler("DeviceUsed", &ControlSchemePicker::DeviceUsed);
});
}  // namespace
