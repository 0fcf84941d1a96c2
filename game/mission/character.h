#pragma once
// character: the on-foot player's script. Walking into a car's zone ("p1" to "p4" for cars 0 to 3)
// makes that car the chosen car, shows its door prompt and boarding ring and holds it in place;
// the door button plays a rewarded video and, once it is watched, the player gets in. Offline or
// without a video a notice comes up and the player stays on foot. The director's get-out button
// brings the walker back.
#include "engine/components/ui.h"
#include "engine/core/world.h"

class character : public engine::Component {
 public:
  static inline engine::Ref<character> instt;  // the script that started last

  // Door prompts of cars 0 to 3; their buttons call doooo, doooo1, doooo2 and doooo3.
  engine::Ref<engine::GameObject> door1, door2, door3, door4;
  engine::Ref<engine::GameObject> arrows;      // shown once a car is boarded
  engine::Ref<engine::GameObject> noInternet;  // notice: the phone is offline
  engine::Ref<engine::GameObject> noAd;        // notice: no video to show
  engine::Ref<engine::Canvas> canvas;          // the on-foot controls, off once boarded

  void on_start() override;
  void on_trigger_enter(engine::GameObject& other) override;
  void on_trigger_leave(engine::GameObject& other) override;

  void doooo();
  void doooo1();
  void doooo2();
  void doooo3();
  void PersonFalse();

 private:
  engine::Ref<engine::GameObject>& door(int car);
  void door_button(int car);
  void board(int car);
};
