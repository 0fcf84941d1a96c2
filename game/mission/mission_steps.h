#pragma once
// Small steps the mission scripts share. An unset reference, a missing list entry or a director
// that is gone skips the step instead of failing the flow.
#include <cstddef>
#include <vector>

#include "engine/bodies/rigidbody.h"
#include "engine/core/world.h"
#include "game/core/scene_steps.h"
#include "game/level/gamemanager.h"

namespace mission_steps {

using scene_steps::enable_script;
using scene_steps::entry;
using scene_steps::show;

// The director of the running gameplay scene, or null once it is gone.
inline gamemanager* director() { return gamemanager::inst.get(); }

// Switches one of the director's objects: `dir(&gamemanager::playbtn, false)`.
inline void dir(gamemanager::Obj gamemanager::*field, bool on) {
  if (gamemanager* d = director()) show(d->*field, on);
}

inline void set_drag(engine::GameObject* car, float drag) {
  if (auto* body = car ? car->get<engine::Rigidbody>() : nullptr) body->set_drag(drag);
}

// Moves `target` onto the marker's world position, then its world rotation.
inline void move_to(engine::GameObject* target, const engine::Ref<engine::GameObject>& marker) {
  if (!target || !marker) return;
  target->set_position(marker->position());
  target->set_rotation(marker->rotation());
}

// Parking: the brakes at `drag`, then the car onto the placement object.
inline void park(engine::GameObject* car, const engine::Ref<engine::GameObject>& at, float drag) {
  set_drag(car, drag);
  move_to(car, at);
}

inline void master_volume(double volume) { engine::world().master_volume = volume; }

void vibrate();

}  // namespace mission_steps
