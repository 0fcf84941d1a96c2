#pragma once
// The keys of the player's settings and of the play record, beside the player data in the same
// store (docs/store.md lists them). Each is new: none changes what an older key means. A key
// never written reads as the default named here, which is how the game played before the
// setting existed.
#include <string>

#include "engine/components/key_bindings.h"
#include "game/core/stored_keys.h"

namespace stored {

// --- graphics ---
inline const IntKey Quality{"Quality"};        // 0 low, 1 medium, 2 high; never written: 2
inline const IntKey FpsCap{"FpsCap"};          // frames a second at most; 0 (never written): no cap
inline const IntKey Fullscreen{"Fullscreen"};  // 1: the window fills the screen

// --- controls ---
// "Key" / "Pad" + the action's name in CamelCase ("KeyAccelerate", "PadSteerLeft"): the key's
// scancode name or the pad control's name; never written: the built-in binding.
StringKey KeyBinding(engine::DriveAction a);
StringKey PadBinding(engine::DriveAction a);
inline const FloatKey SteerSensitivity{"SteerSensitivity"};  // 0.5..2; never written: 1
inline const FloatKey SteerDeadZone{"SteerDeadZone"};        // 0..0.3 of the range; never written: 0.06
inline const IntKey AutoThrottle{"AutoThrottle"};            // 1: touch controls hold the gas

// --- sound: the engine bus (music and effects follow "Music" and "Sound") ---
inline const FloatKey EngineVolume{"EngineVolume"};  // 0..1; never written: 1

// --- the first-play guide: each hint's key is 1 once it was shown ---
inline const IntKey GuideWalk{"GuideWalk"};    // walk to a car
inline const IntKey GuideBoard{"GuideBoard"};  // get in at the door prompt
inline const IntKey GuideDrive{"GuideDrive"};  // pedals and steering
inline const IntKey GuideOffer{"GuideOffer"};  // the offers on the map
inline const IntKey HintsOff{"HintsOff"};      // 1: no hints at all

// --- text ---
inline const StringKey Language{"Language"};  // a table's name in content/text; never written: "en"

// --- the play record (game/analytics) ---
inline const IntKey AnalyticsOff{"AnalyticsOff"};  // 1: nothing more is recorded

}  // namespace stored
