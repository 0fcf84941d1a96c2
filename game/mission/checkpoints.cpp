/*
 * One sequence serves all three props, which differ only in the wait their delay_seconds()
 * returns: 1 for bluebox, 2 for the others.
 */
#include "game/mission/checkpoints.h"

#include "engine/core/reflect.h"
#include "game/mission/mission_steps.h"

using namespace mission_steps;

void pickup_prop::on_trigger_enter(engine::GameObject& other) { start(contact(&other)); }

// One per entering collider; a second contact during the wait plays the steps again.
engine::Sequence pickup_prop::contact(engine::Ref<engine::GameObject> other) {
  if (!other || other->tag() != "Player") co_return;
  if (Sounds) Sounds->play();
  show(Checkpoint, false);
  show(Particles, true);
  co_await engine::wait_seconds(delay_seconds());
  show(Particles, false);
  // Comes last because a sequence ends with the object that carries it; switched off before the
  // wait, the prop would never reach its later steps.
  object().set_active(false);
}

namespace {
// The fields are declared in pickup_prop, so &T::Sounds points to a member of the base; the casts
// make it one of T.
template <typename T>
void prop_fields(engine::TypeBuilder<T>& t) {
  t.field("Sounds", static_cast<engine::Ref<engine::AudioSource> T::*>(&T::Sounds)).required();
  t.field("Checkpoint", static_cast<engine::Ref<engine::GameObject> T::*>(&T::Checkpoint)).required();
  t.field("Particles", static_cast<engine::Ref<engine::GameObject> T::*>(&T::Particles)).required();
}
const engine::Registration<bluebox> bluebox_type("bluebox", [](auto& t) { prop_fields(t); });
const engine::Registration<checkpoint2> checkpoint2_type("checkpoint2", [](auto& t) { prop_fields(t); });
const engine::Registration<Check_Point> check_point_type("Check_Point", [](auto& t) { prop_fields(t); });
}  // namespace
