/*
 * Takes a reported scheme name as given, without comparing it to the current one, and drops it
 * while switching is off.
 */
#include "game/core/player_input.h"

void PlayerInput::DeviceUsed(std::string scheme) {
  if (auto_switch_schemes) current_scheme = std::move(scheme);
}

namespace {
const engine::Registration<PlayerInput> player_input_type("PlayerInput", [](auto& t) {
  t.field("auto_switch_schemes", &PlayerInput::auto_switch_schemes);
  t.field("current_scheme", &PlayerInput::current_scheme);
  t.handler("DeviceUsed", &PlayerInput::DeviceUsed);
});
}  // namespace
