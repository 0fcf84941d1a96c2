#pragma once
// CustomEvents: lets a scene hang callbacks on an object's lifecycle, on a delay and on tagged
// trigger volumes without a script of its own.
#include <string>

#include "engine/core/world.h"

namespace Quorvel::Events {

class CustomEvents : public engine::Component {
 public:
  bool DisableOrNot = false;
  float TimeToDisable = 5;
  float DelayEventTime = 5;
  std::string TriggerTagToDetect = "Player";
  engine::EventList CreatedEvent;
  engine::EventList BeginEvent;
  engine::EventList ActivatedEvent;
  engine::EventList DeactivatedEvent;
  engine::EventList RemovedEvent;
  engine::EventList ZoneEnterEvent;
  engine::EventList EventAfterTime;
  engine::EventList ZoneExitEvent;

  // Public so that other event lists can fire these lists again.
  void FireCreatedEvent() { CreatedEvent.fire(); }
  void FireActivatedEvent() { ActivatedEvent.fire(); }

  void on_created() override { FireCreatedEvent(); }
  void on_enable() override { FireActivatedEvent(); }
  void on_disable() override { DeactivatedEvent.fire(); }
  void on_destroyed() override { RemovedEvent.fire(); }
  void on_start() override;
  void on_trigger_enter(engine::GameObject& other) override;
  void on_trigger_leave(engine::GameObject& other) override;

  engine::Sequence PerformActionAfterTime();
  engine::Sequence DisableThisObject();
};

}  // namespace Quorvel::Events
