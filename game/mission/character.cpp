/*
 * Carries the player from walking into a zone to sitting in a car. Entering a zone stores the car
 * number in gamemanager::carrnum and freezes that car; the door button then asks for a video, and
 * its success callback runs board(), which undoes the freeze and swaps the on-foot scene objects
 * for the driving ones. The car number is passed along as an argument, not read back from carrnum,
 * and the helpers accept a null car, so a missing director or list entry skips steps.
 */
#include "game/mission/character.h"

#include <string>

#include "engine/bodies/rigidbody.h"
#include "engine/core/reflect.h"
#include "game/ads/ads_wrapper.h"
#include "game/level/gamemanager.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_settings.h"

using Quorvel::Advertisement::AdsWrapper;

namespace {

// The car a zone stands for: "p1" car 0 ... "p4" car 3; -1 for any other tag.
int car_of_zone(const std::string& tag) {
  if (tag == "p1") return 0;
  if (tag == "p2") return 1;
  if (tag == "p3") return 2;
  if (tag == "p4") return 3;
  return -1;
}

void show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->set_active(on);
}

// Null for a number outside the director's list as well as for an unset entry, so the zones also
// work with a shorter list.
engine::GameObject* car_of(const gamemanager& director, int car) {
  if (car < 0 || static_cast<std::size_t>(car) >= director.player.size()) return nullptr;
  return director.player[static_cast<std::size_t>(car)].get();
}

void show_ring(engine::GameObject* car, bool on) {
  if (auto* script = car ? car->get<gameplay>() : nullptr) show(script->EnteringRing, on);
}

void enable_driving(engine::GameObject* car, bool on) {
  if (auto* driving = car ? car->get<vehicle::Car>() : nullptr) driving->set_enabled(on);
}

void set_drag(engine::GameObject* car, float drag) {
  if (auto* body = car ? car->get<engine::Rigidbody>() : nullptr) body->set_drag(drag);
}

}  // namespace

void character::on_start() {
  instt = this;
  // The scale is shared by the whole world, so one left over from before would also slow or speed
  // the walking.
  engine::world().time().scale = 1.0;
}

// No range check: car must be 0 to 3, which holds because zone numbers below 0 return early and
// the door handlers pass constants.
engine::Ref<engine::GameObject>& character::door(int car) {
  engine::Ref<engine::GameObject>* doors[] = {&door1, &door2, &door3, &door4};
  return *doors[car];
}

void character::on_trigger_enter(engine::GameObject& other) {
  int k = car_of_zone(other.tag());
  if (k < 0) return;
  gamemanager::carrnum = k;
  show(door(k), true);
  gamemanager* director = gamemanager::inst.get();
  engine::GameObject* car = director ? car_of(*director, k) : nullptr;
  show_ring(car, true);
  // The driving script goes off and the drag goes up together; board() has to reverse both, or the
  // car stays held.
  enable_driving(car, false);
  set_drag(car, 50);  // held where it stands
}

// The car stays held with its ring shown; the car number written on entering stays too.
void character::on_trigger_leave(engine::GameObject& other) {
  int k = car_of_zone(other.tag());
  if (k < 0) return;
  gamemanager::carrnum = k;
  show(door(k), false);
}

void character::doooo() { door_button(0); }
void character::doooo1() { door_button(1); }
void character::doooo2() { door_button(2); }
void character::doooo3() { door_button(3); }

// The video's answers may come after the scene was left; they then do nothing.
void character::door_button(int car) {
  AdsWrapper* ads = AdsWrapper::GetInstance();
  if (!ads) return;
  engine::Ref<character> self(this);
  ads->ShowRewardedAds(
      [self, car] {
        if (character* c = self.get()) c->board(car);
      },
      [self] {
        if (character* c = self.get()) show(c->noInternet, true);
      },
      [self] {
        if (character* c = self.get()) show(c->noAd, true);
      });
}

void character::board(int k) {
  // Written again because another zone may have been touched while the video ran: after a walk
  // into p3 it holds 2, yet the button for car 0 boards car 0.
  gamemanager::carrnum = k;
  vehicle::settings().behaviour_preset = 0;
  vehicle::settings().behaviour_override = false;
  object().set_active(false);
  gamemanager* director = gamemanager::inst.get();
  engine::GameObject* car = director ? car_of(*director, k) : nullptr;
  if (car) car->set_active(true);
  if (director) {
    show(director->musicopenword, true);
    if (k == 0) show(director->Driftscript, false);
    // Car 1 gets both soundengine and men, car 0 neither.
    if (k >= 1) show(director->soundengine, true);
    if (k == 1) show(director->men, true);
    show(director->vehcamera, true);
  }
  // The car camera framing of the car, as the director frames it.
  static constexpr float distance[] = {8.08f, 6.5f, 6.5f, 6.39f};
  static constexpr float height[] = {1.6f, 1.6f, 1.6f, 1.0f};
  vehicle::frame_active_camera(engine::world(), distance[k], height[k]);
  if (director) {
    show(director->vehcanver, true);
    // With playbtn showing in the hierarchy, IntroFastForward takes the intro as over.
    show(director->playbtn, true);
  }
  if (engine::Canvas* c = canvas.get()) c->set_enabled(false);
  show(arrows, true);
  show(door(k), false);
  show_ring(car, false);
  enable_driving(car, true);
  if (director) director->park_other_cars(k);
  set_drag(car, 0.01f);
  if (director) {
    show(director->cutscenesound, false);
    show(director->gamesound, false);
  }
  invoke("PersonFalse", 0.5);
}

// Runs half a second after boarding and looks the director up afresh, since it may be gone by
// then.
void character::PersonFalse() {
  if (gamemanager* director = gamemanager::inst.get()) show(director->personcontrol, false);
}

namespace {
const engine::Registration<character> character_type("character", [](auto& t) {
  t.published("instt", &character::instt);
  t.field("door1", &character::door1).required();
  t.field("door2", &character::door2).required();
  t.field("door3", &character::door3).required();
  t.field("door4", &character::door4).required();
  t.field("arrows", &character::arrows).required();
  t.field("noInternet", &character::noInternet).required();
  t.field("noAd", &character::noAd).required();
  t.field("canvas", &character::canvas).required();
  t.handler("doooo", &character::doooo);
  t.handler("doooo1", &character::doooo1);
  t.handler("doooo2", &character::doooo2);
  t.handler("doooo3", &character::doooo3);
  t.handler("PersonFalse", &character::PersonFalse);
});
}  // namespace
