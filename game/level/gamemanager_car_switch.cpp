// The green and yellow car offers of free roam: after the interstitial the offered car becomes the
// chosen car where its driverless copy stood, drivable at once, and the other cars go. No scene
// load and no level change. The camera target is left to the rig, which follows the car that
// takes the player's input; only its framing is written.
#include "engine/bodies/rigidbody.h"
#include "game/level/gamemanager.h"
#include "game/level/gamemanager_steps.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"

using namespace director_steps;

struct gamemanager::CarSwitch {
  int car;
  Obj gamemanager::*driverless;
  Obj gamemanager::*zone;
  Obj gamemanager::*marker;
  Obj gamemanager::*button;
  Obj gamemanager::*extra;  // shown with the car, or null
  int hidden[3];            // cars hidden, in this order
  float camera_distance, camera_height;
};

void gamemanager::switch_car(const CarSwitch& offer) {
  carrnum = offer.car;
  show(this->*offer.driverless, false);
  show(this->*offer.zone, false);
  engine::GameObject* taken = car(offer.car);
  if (engine::GameObject* marker = (this->*offer.marker).get(); taken && marker) {
    taken->set_position(marker->position());
    taken->set_rotation(marker->rotation());
  }
  show(taken, true);
  if (offer.extra) show(this->*offer.extra, true);
  if (auto* script = taken ? taken->get<gameplay>() : nullptr) show(script->EnteringRing, false);
  if (auto* driving = taken ? taken->get<vehicle::Car>() : nullptr) driving->set_enabled(true);
  // Before the others go: the one driven until now holds its brakes while it stands hidden.
  park_other_cars(offer.car);
  set_drag(taken, 0.01f);
  for (int c : offer.hidden) show(car(c), false);
  show(this->*offer.button, false);
  show(exitbtn, false);
  show(vehcamera, true);
  vehicle::frame_active_camera(engine::world(), offer.camera_distance, offer.camera_height);
}

void gamemanager::btnaccept1() {
  after_interstitial(this, [](gamemanager& g) {
    g.switch_car({1,
                  &gamemanager::emptyplayergreen,
                  &gamemanager::cubeblue,
                  &gamemanager::pos1,
                  &gamemanager::acceptbtn1,
                  &gamemanager::men,
                  {0, 3, 2},
                  6.5f,
                  1.6f});
  });
}

// The yellow car is framed at 6.39 / 1.6, not at car 2's usual 6.5 / 1.6.
void gamemanager::btnacceptyellow1() {
  after_interstitial(this, [](gamemanager& g) {
    g.switch_car({2,
                  &gamemanager::emptyplayeryellow,
                  &gamemanager::cubeblue1,
                  &gamemanager::posyellow,
                  &gamemanager::acceptbtnyellow,
                  nullptr,
                  {0, 3, 1},
                  6.39f,
                  1.6f});
  });
}
