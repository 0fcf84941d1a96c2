#pragma once
// The driving inputs the console holds (`drive throttle 1 steer -0.5`): they stay until changed,
// as a finger resting on a pedal does. GameHost hands them to the player input's console source,
// which the vehicle controller combines with the keyboard, pad and touch controls.
#include "engine/components/player_input.h"

namespace app {

using DriveInput = engine::DriveInput;  // throttle -1..1, steer -1..1, brake 0..1, handbrake

}  // namespace app
