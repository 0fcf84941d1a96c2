#pragma once
// TrackProbe: what a car hears and does on the development test track, for scenario scripts:
// trigger enters, stays and leaves and collision enters (counted, and the order written out as
// "enter:zone_a stay:zone_a leave:zone_a" with repeated stays folded into one word), plus the
// highest speed and slip angle of its car since the counters were last cleared.
#include <string>

#include "engine/core/reflect.h"

namespace vehicle {

class TrackProbe : public engine::Component {
 public:
  int enters = 0, stays = 0, leaves = 0, collisions = 0;
  std::string order;           // words in the order heard
  std::string last_collision;  // tag of the last object hit
  float top_speed = 0;         // km/h
  float top_slip = 0;          // degrees
  bool clear = false;          // set true to zero everything; reads false again

  void on_physics() override;
  void on_trigger_enter(engine::GameObject& other) override;
  void on_trigger_stay(engine::GameObject& other) override;
  void on_trigger_leave(engine::GameObject& other) override;
  void on_collision_enter(engine::GameObject& other) override;

 private:
  void note(const std::string& word);
  std::string last_word_;
};

// TrackMenu: the test track's own buttons, for trying the controller in the window: the input
// mode, and the behaviour preset (grip with the override off, as the car hookup sets it; drift with
// the override on, as the drift mission does).
class TrackMenu : public engine::Component {
 public:
  void inputmode(int mode);
  void behaviour(int preset);
};

}  // namespace vehicle
