#pragma once
// ParkedCars: holds the cars it lists where they stand until something drives them. A car's
// prefab is ready to drive; parked, it must neither roll nor take the player's input: its
// Rigidbody gets a drag of 50 and its Car is disabled (so it holds its brakes). Whoever picks one
// to drive enables its Car and sets its drag back.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

class ParkedCars : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> cars;
  float drag = 50;

  // As the scene is built, before any script's start picks a car to drive.
  void on_enable() override;
};
