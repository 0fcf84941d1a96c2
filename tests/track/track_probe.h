#pragma once
// TrackProbe, a test instrument and no part of the game: what a car hears and does on the
// development test track, for scenario scripts and tests: trigger enters, stays and leaves and
// collision enters (counted, and the order written out as "enter:zone_a stay:zone_a leave:zone_a"
// with repeated stays folded into one word), plus the
// highest speed and slip angle of its car since the counters were last cleared. The test-track
// binary (citydrive_track) and the vehicle benchmark link it; the game does not.
#include <string>

#include "engine/core/reflect.h"

namespace vehicle::test {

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

}  // namespace vehicle::test
