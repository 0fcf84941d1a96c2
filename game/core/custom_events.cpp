/*
 * Turns lifecycle callbacks, timers and tag-filtered trigger contacts into event lists that a
 * scene fills in. Creation, enabling, disabling and removal fire straight from the header, while
 * the start callback fires its own list and then starts the timed sequences, which run side by
 * side.
 */
#include "game/core/custom_events.h"

namespace Quorvel::Events {

void CustomEvents::on_start() {
  BeginEvent.fire();
  start(PerformActionAfterTime());
  // Read once here, so changing the flag after the start neither begins nor cancels this
  // countdown. Both delays count from the start: with 2 s and 5 s, the event fires 3 s before the
  // object is disabled.
  if (DisableOrNot) start(DisableThisObject());
}

engine::Sequence CustomEvents::PerformActionAfterTime() {
  co_await engine::wait_seconds(DelayEventTime);
  EventAfterTime.fire();
}

engine::Sequence CustomEvents::DisableThisObject() {
  co_await engine::wait_seconds(TimeToDisable);
  // Deactivates the whole object, not just this component.
  object().set_active(false);
}

void CustomEvents::on_trigger_enter(engine::GameObject& other) {
  if (other.tag() == TriggerTagToDetect) ZoneEnterEvent.fire();
}

void CustomEvents::on_trigger_leave(engine::GameObject& other) {
  if (other.tag() == TriggerTagToDetect) ZoneExitEvent.fire();
}

namespace {
const engine::Registration<CustomEvents> custom_events_type("CustomEvents", [](auto& t) {
  t.field("DisableOrNot", &CustomEvents::DisableOrNot);
  t.field("TimeToDisable", &CustomEvents::TimeToDisable);
  t.field("DelayEventTime", &CustomEvents::DelayEventTime);
  t.field("TriggerTagToDetect", &CustomEvents::TriggerTagToDetect);
  t.field("CreatedEvent", &CustomEvents::CreatedEvent);
  t.field("BeginEvent", &CustomEvents::BeginEvent);
  t.field("ActivatedEvent", &CustomEvents::ActivatedEvent);
  t.field("DeactivatedEvent", &CustomEvents::DeactivatedEvent);
  t.field("RemovedEvent", &CustomEvents::RemovedEvent);
  t.field("ZoneEnterEvent", &CustomEvents::ZoneEnterEvent);
  t.field("EventAfterTime", &CustomEvents::EventAfterTime);
  t.field("ZoneExitEvent", &CustomEvents::ZoneExitEvent);
  t.handler("FireCreatedEvent", &CustomEvents::FireCreatedEvent);
  t.handler("FireActivatedEvent", &CustomEvents::FireActivatedEvent);
  t.sequence("PerformActionAfterTime", &CustomEvents::PerformActionAfterTime);
  t.sequence("DisableThisObject", &CustomEvents::DisableThisObject);
});
}  // namespace

}  // namespace Quorvel::Events
