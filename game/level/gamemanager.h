#pragma once
// gamemanager: the level director of the "Gameplay" scene. It holds the scene objects that the
// level flows switch on and off, publishes itself in `inst` for the mission scripts, places the
// chosen car (`carrnum`), plays the intro of the level (MainMenu::Levelno) and runs the in-level
// buttons: engine start, control scheme, extra camera, pause, restart and the level exits, and in
// free roam the mission offers, the drift start and the car switches.
//
// Every per-car or per-level branch tests the number in ascending order and reads the static
// anew before each test, so a number changed during a wait runs the next matching block too.
// An unset reference skips its step; the scene check refuses a scene that leaves one unset.
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class gamemanager : public engine::Component {
 public:
  using Obj = engine::Ref<engine::GameObject>;
  using Objs = std::vector<Obj>;

  static inline engine::Ref<gamemanager> inst;  // the director of the running gameplay scene
  static inline int carrnum = 0;                // the chosen car, 0 to 3, for the whole run

  // By car number.
  Objs player, allplayerpos, allplayerpos1, cutscene3, playerempty, scenepolice;
  // By level number.
  Objs cutscene, levels;

  // Vehicle camera rig (with the car camera) and the on-screen driving controls.
  Obj vehcamera, vehcanver;
  // In-play interface.
  Obj playbtn, exitbtn, arrowsp, gametime, totalscrose1, Pausepnl;
  // Extra cameras: the level 2 engine-start camera, then one per car.
  Obj camera1, cameraa11, camera22, camera33, camera44;
  // On foot.
  Obj personcontrol, controllon;
  engine::Ref<engine::Canvas> canvas1;
  Obj chc, poo, f0, f1, f2, f3, p1, p2, redcar;
  // Sounds.
  Obj cutscenesound, gamesound, musicopenword, soundracing, soundengine, drivingcutscenesound, drivingsoundgame,
      engersound, letssound, poliesound;
  // Level 1, race.
  Obj racecutscene2, racecutscene3, racecutscene4, camerrace, camerrace1, camerrace2, camerrace3, scene1dirft,
      scene1dirft1, scene1dirft2, scene1dirft3, aicarracing, positionlevel, men, road1;
  // Level 2, driving.
  Obj road2, road33, level3, posdriving, startenger, animup;
  // Level 3, pick-up and drop-off.
  Obj pickscene, level4, lvl4pos, cube1, cube2, pickdrop, road4, bulidern, mp4;
  // Level 4, checkpoint run.
  Obj pnlchkkk, lvl5, pos5;
  // Level 5, destruction.
  Obj pnldestructionstart, lvl6, pos6, br1, br2;
  // Level 6, narrow road.
  Obj Narrowpnlstart, lvl7, pos7;
  // Level 7, police chase.
  Obj Poilicepnlstart, lvl8, pos8, caraiipolice, posai, assestpolice, mappolice, mappolice1, mappolice2, mappolice3,
      pnllracingg, pnllracingg1, pickdrop2, pickdrop3;
  // Back to free roam.
  Obj pospp, posppf, cubefin, cubedriving1, cubedrriving2, cubetag, lvldirft1, level2, failpnl, directionlight3;
  Obj city, Driftscript;
  // Mission offers, drift start and car switches.
  Obj acceptbtn, acceptbtn1, acceptbtnyellow, acceptracing, acceptdriving, scenedirft, scenedirft2, scenedirft3,
      scenedirft4, scenedirft5, sceneracing, drivingscene, possimple, pos1, emptyplayergreen, posyellow,
      emptyplayeryellow, cubeblue, cubeblue1, pnlpickoff, pnldrivingon, pnldirfton, pnldestructionon, pnlnarrowon,
      pnlchkon, pnlpoliccccon;
  Objs checkpointTemplates, checkpointTemplates1;
  // Read by the mission scripts.
  Obj girl2, girlcar, blackpnl, chkpoints, cubep1;

  void on_start() override;

  // Level intros.
  engine::Sequence cutscenecll();

  // Engine start, control scheme, extra camera.
  void startbtn();
  engine::Sequence startbtncall();
  void Streeingctrl1();
  void Buttonctrl1();
  void cam();
  void cam1();

  // Pause, restart and the level exits.
  void pause();
  void resume();
  void Home();
  void restart();
  void next();
  void next1();
  void gotohome();
  void exitbtngame();
  engine::Sequence Pausecll();
  engine::Sequence Homecll();
  engine::Sequence restartcll();
  engine::Sequence nextcall();
  engine::Sequence nextcall1();
  engine::Sequence gotohomecll();

  // Mission offers met in free roam: the level jumps, in level order, and the declines, which
  // move the suggested mission on round the offer ring.
  void btnracingaccepy();
  void btndriving();
  void pickbtn();
  void ckkcll();
  void btndistruction();
  void btnnarrow();
  void btnnplice();
  engine::Sequence btndrivingcll();
  void ignorepick();
  void ignoredriving();
  void dirftpp();
  void destructionnnn();
  void narroewww();
  void chkkkp();
  void policeeeee();

  // The drift mission, played in place.
  void btnaccept();
  engine::Sequence cubetargetcll();

  // The green and yellow car offers.
  void btnaccept1();
  void btnacceptyellow1();

  // The player drives one car at a time: every player car but `taken` has its driving component
  // switched off (it holds its brakes), so none of them takes the player's pedals and wheel.
  void park_other_cars(int taken) const;

 private:
  // Shared steps.
  static void place_at(engine::GameObject* target, engine::GameObject* marker);
  void car_hookup();
  static void car_camera_framing(int car);
  static void set_drag(engine::GameObject* car, float drag);
  static void set_max_speed(engine::GameObject* car, float kmh);
  engine::GameObject* car(int c) const;
  engine::GameObject* chosen_car() const { return car(carrnum); }

  // Intro steps, one per wait, by level; `c` is the car block's number.
  void level0_a();
  void level0_b();
  void level1_a(int c);
  void level1_b(int c);
  void level1_c(int c);
  void level1_d(int c);
  void level2_a(int c);
  void level2_b(int c);
  void level3_a(int c);
  void level3_b(int c);
  void level4_a(int c);
  void level4_b(int c);
  void level5_a(int c);
  void level5_b(int c);
  void level5_c(int c);
  void level6_a(int c);
  void level6_b(int c);
  void level7_a(int c);
  void level7_b(int c);
  void level7_c(int c);
  void engine_start_before(int c);
  void engine_start_after(int c);

  // Offers: the level jump and the ring's advance after a decline.
  void level_jump(int level);
  // The ring's objects in its order: pick-up, driving, drift, destruction, narrow road, checkpoint
  // run, police chase.
  Obj& ring_object(int index);
  void decline(int ring_index);
  engine::Sequence advance_ring(int ring_index);

  // Drift start: the steps its car blocks share.
  void drift_level_cleanup();
  void drift_controls_restore();

  // Car switch to car `c`: its driverless copy, zone marker, placement marker and button.
  struct CarSwitch;
  void switch_car(const CarSwitch& offer);

  void level_stop();
  void level_restart();
  void switch_level_play(bool on);
  void disable_countdowns();
};
