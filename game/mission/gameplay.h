#pragma once
// gameplay: the script on each player car, the car's side of the missions. Driving into a tagged
// zone opens an offer, plays a prop effect, counts a box, judges a traffic stop or ends the
// mission through the end-of-mission gate (an interstitial, then the finish or failure sequence).
// It also holds the car side's panels, markers and lists, which the level director, the
// countdowns and drift scoring reach through `instances`.
//
// The chosen car is entry gamemanager::carrnum of `player`; level numbers are MainMenu::Levelno.
// An unset reference skips its step; the scene check refuses a scene that leaves one unset.
#include <functional>
#include <vector>

#include "engine/components/audio.h"
#include "engine/components/ui.h"
#include "engine/core/world.h"

class gameplay : public engine::Component {
 public:
  using Obj = engine::Ref<engine::GameObject>;
  using Objs = std::vector<Obj>;

  // The script that started last; the director and the countdowns reach the car side through it.
  static inline engine::Ref<gameplay> instances;

  // Boxes of either colour hit since the script started.
  int failcount = 0;
  // An end-of-mission interstitial was asked for and its continuation has not run yet.
  bool hasShown = false;
  // The stop zone the car last stayed in; the rule sequences switch its box collider off.
  Obj DESTORY;

  // Bars of the blue and the red box count, and the cup pick-up sound.
  engine::Ref<engine::Image> healthfill, healthfill1;
  engine::Ref<engine::AudioSource> Sounds;

  // Traffic rule prompts and panels, and the figures at the stop zones.
  Obj stopimge, breakrule, rulefolw, weldone, unfolwrule1, effect, effect1;
  Obj manon, menoff, manon1, manoff2;
  // Finish cameras, scenes, sounds and panels.
  Obj finishcam, compnl, completeimage, finishsound, finishcamdri, lastracing, effects, camerlate, complete5,
      soundlast5, failpnl, compnl1, FailedPnl;
  Obj finishpoint4, finishpoint5;
  // Offer panels of the free-roam zones.
  Obj pnlpick, pnlracing, pnldirft, pnldriving, chk, pnldestrstion, norrowpnl, policepnl;
  // Props and placement points (the car is moved onto their pose).
  Obj cubepak, directionlight, animdown;
  Obj positionlevelend, positiondriving, pospicklvl, endpospick, endposcck, posnarow7, df;
  // Mission markers in the city; the endings switch them to open the next missions.
  Obj cubedriving, cubedirft, cubeddestruction, cubennarroww, chkkkcubee, chkkkcubee1, cubepoliceee, cubepoliceee1,
      pickdrop, pickdrop1;
  // By car number: the cars, their celebration effects and their exit points.
  Objs player, neweffect, PlayerExitPos;
  // By level number.
  Objs finishpoint;
  Obj EnteringRing;  // shown while the on-foot player can take this car

  void on_start() override;
  void on_trigger_enter(engine::GameObject& zone) override;
  void on_trigger_stay(engine::GameObject& zone) override;
  void on_trigger_leave(engine::GameObject& zone) override;
  void on_collision_enter(engine::GameObject& other) override;

  // Completion (a finish zone or the ninth box blue).
  engine::Sequence finshcll();
  engine::Sequence finish1cll();
  engine::Sequence finish2();
  engine::Sequence finish3();
  engine::Sequence finish4();
  engine::Sequence finish5cll();
  engine::Sequence blueboxcll();
  // Offer zones.
  engine::Sequence cuberacingcll();
  engine::Sequence cuberacerawardedcll();
  engine::Sequence cubepick11();
  // Traffic rules at the stop zones.
  engine::Sequence Stopplzcall();
  engine::Sequence Stoplzcall11();
  engine::Sequence Stoplzcall2();
  engine::Sequence crosscall();
  // Failure after a "fail" collision.
  engine::Sequence failcllll();

  engine::GameObject* chosen_car() const;

 private:
  // The gate every finish tag and the "fail" collision pass: one interstitial at a time, then
  // `work` and the banner switch to the panel layout.
  void end_of_mission(std::function<void(gameplay&)> work);
  void box_count(engine::GameObject& box, engine::Image* bar, bool blue);
  engine::Sequence stop_rule(Obj& figure_off, Obj& figure_on, Obj& effect_off);
  void switch_stop_zone_off();

  std::vector<engine::Id> counted_boxes_;  // a box counts once, however often the car touches it
};
