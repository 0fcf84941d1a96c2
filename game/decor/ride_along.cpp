/*
 * Copies the player car's pose, shifted by the seat, onto this object on enabling and late in each
 * frame.
 */
#include "game/decor/ride_along.h"

#include "vehicle/car.h"

bool RideAlong::follow() {
  vehicle::Car* car = vehicle::player_car(object().world());
  if (!car) return false;
  engine::GameObject& body = car->object();
  // The seat turns with the car: facing +X, (0.4, 0, 0) lies 0.4 towards -Z.
  object().set_position(body.position() + body.rotation().rotate(seat));
  object().set_rotation(body.rotation());
  return true;
}

namespace {
const engine::Registration<RideAlong> ride_along_type("RideAlong", [](auto& t) {
  t.field("seat", &RideAlong::seat);
});
}  // namespace
