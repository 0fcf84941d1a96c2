/*
 * Sets the drag and switches off driving on each listed car, skipping empty references and missing
 * parts.
 */
#include "game/decor/parked_cars.h"

#include "engine/bodies/rigidbody.h"
#include "vehicle/car.h"

// Enabling this again parks every listed car anew, even one being driven.
void ParkedCars::on_enable() {
  for (const auto& ref : cars) {
    engine::GameObject* car = ref.get();
    if (!car) continue;
    if (auto* body = car->get<engine::Rigidbody>()) body->set_drag(drag);
    if (auto* driving = car->get<vehicle::Car>()) driving->set_enabled(false);
  }
}

namespace {
const engine::Registration<ParkedCars> parked_cars_type("ParkedCars", [](auto& t) {
  t.field("cars", &ParkedCars::cars);
  t.field("drag", &ParkedCars::drag);
});
}  // namespace
