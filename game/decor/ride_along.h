#pragma once
// RideAlong: keeps its object in a seat of the car the player drives (vehicle::player_car), at
// `seat` in the car's own frame and turned with it, so a passenger rides in whichever car was
// chosen. With no car taking the player's input it stays where it was.
#include "engine/core/reflect.h"
#include "engine/core/world.h"

class RideAlong : public engine::Component {
 public:
  engine::Vec3 seat{0.4f, 0, 0};

  // Moves the object to the seat now; false when no car takes the player's input.
  bool follow();
  void on_enable() override { follow(); }
  void on_late() override { follow(); }
};
