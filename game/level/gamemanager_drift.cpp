// The drift mission: the one offer that plays in the running scene and without an interstitial.
// The drift intro and a cutscene of the chosen car play (17 and 12 seconds), then the car stands
// on `possimple` with drift scoring on, the numbered levels' content off and the drift preset
// selected. The preset stays in force until the next car hookup selects preset 0 again.
#include "engine/base/log.h"
#include "engine/bodies/rigidbody.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/level/gamemanager_steps.h"
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_settings.h"

using namespace director_steps;

// Acts at once, in contrast to the car offers, which wait for an interstitial. The switches here
// set the stage for `cubetargetcll`: car 0's block repeats them before its first wait, but blocks
// 1 to 3 don't hide `vehcamera` or `playbtn` themselves and rely on this method having done it.
void gamemanager::btnaccept() {
  show(musicopenword, false);
  show(cutscenesound, true);
  show(gamesound, false);
  show(totalscrose1, false);
  show(playbtn, false);
  show(cubetag, false);
  show(cubefin, false);
  show(vehcamera, false);
  if (gameplay* cars = gameplay::instances.get()) show(cars->pnldirft, false);
  show(scenedirft, true);
  start("cubetargetcll");
}

// Works by object and not by `Levelno`, so it gives the same result whichever level the mission
// was accepted in. The countdown scripts are disabled as well as hidden, so showing `lvl5`, `lvl7`
// or `lvl8` again doesn't by itself set them running; the level intros enable them explicitly.
void gamemanager::drift_level_cleanup() {
  show(level3, false);
  show(level4, false);
  show(level2, false);
  show(lvl5, false);
  show(lvl6, false);
  show(lvl7, false);
  show(lvl8, false);
  enable_script<policetarget>(lvl8, false);
  enable_script<timesecond2>(lvl7, false);
  enable_script<timesecond2>(lvl5, false);
}

// Reverses part of what `btnaccept` switched: score, play button and game sound return.
// `musicopenword`, `cubetag` and `cubefin` stay off for the drift run and come back in the exit
// sequences, such as `nextcall`. The camera is left to each car block.
void gamemanager::drift_controls_restore() {
  show(totalscrose1, true);
  show(playbtn, true);
  show(exitbtn, false);
  show(cutscenesound, false);
  show(gamesound, true);
  show(arrowsp, false);
}

namespace {
// The copies stand where their templates stand and are activated explicitly, so a template may
// itself be switched off. Unset entries are skipped, and the templates stay unchanged for the next
// start of the mission.
void spawn_all(const gamemanager::Objs& templates) {
  for (const auto& t : templates)
    if (engine::GameObject* original = t.get())
      engine::world().spawn(*original, original->position(), original->rotation())->set_active(true);
}
}  // namespace

// Each car block runs when `carrnum` names its car at the moment its test is reached, so a car
// switch during one block runs the next block in full for the new car.
engine::Sequence gamemanager::cubetargetcll() {
  // This does its own hookup of car and camera, because `car_hookup` would select preset 0.
  // Enabling the chosen car comes with parking the others, so one car takes the input. It runs
  // once, ahead of the car blocks.
  engine::GameObject* chosen = chosen_car();
  vehicle::Car* driving = chosen ? chosen->get<vehicle::Car>() : nullptr;
  if (driving) driving->set_enabled(true);
  park_other_cars(carrnum);
  if (auto* rig = vehcamera ? vehcamera->get<vehicle::CarCamera>() : nullptr) rig->target = driving;
  // The two settings belong together: `driving_preset_back` resets both when the player leaves
  // through `nextcall`, `nextcall1` or `gotohomecll`.
  vehicle::settings().behaviour_preset = 1;
  vehicle::settings().behaviour_override = true;
  spawn_all(checkpointTemplates);
  spawn_all(checkpointTemplates1);

  if (carrnum == 0) {
    show(musicopenword, false);
    set_drag(car(0), 5);
    show(car(0), false);
    show(cutscenesound, true);
    show(gamesound, false);
    show(totalscrose1, false);
    show(playbtn, false);
    show(cubetag, false);
    show(cubefin, false);
    show(vehcamera, false);
    show(scenedirft, true);
    show(lvldirft1, true);
    show(musicopenword, false);
    co_await engine::wait_seconds(17);
    show(scenedirft, false);
    // The current level's content is on during the 12 seconds of the car's own cutscene.
    // `drift_level_cleanup` must come after this line, or the level objects it hides could be
    // switched on again.
    show(entry(levels, MainMenu::Levelno), true);
    show(scenedirft2, true);
    co_await engine::wait_seconds(12);
    show(scenedirft2, false);
    set_drag(car(0), 0.01f);
    // Car 0 is moved while still hidden and shown after the short wait, 29.01 seconds into the
    // block. Cars 1 to 3 are placed after their 0.1 second wait, at 29.1 seconds.
    place_at(car(0), possimple.get());
    co_await engine::wait_seconds(0.01);
    show(vehcamera, true);
    show(Driftscript, true);
    car_camera_framing(0);
    show(car(0), true);
    show(soundengine, true);
    drift_level_cleanup();
    engine::log::info("red");
    drift_controls_restore();
  }
  if (carrnum == 1) {
    show(car(1), false);
    show(musicopenword, false);
    show(lvldirft1, true);
    co_await engine::wait_seconds(17);
    show(scenedirft, false);
    show(entry(levels, MainMenu::Levelno), true);
    show(scenedirft3, true);
    co_await engine::wait_seconds(12);
    show(scenedirft3, false);
    show(car(3), false);
    show(car(2), false);
    co_await engine::wait_seconds(0.1);
    // `men` goes with car 1: the green car offer and the race intro show it for that car too.
    show(men, true);
    show(vehcamera, true);
    car_camera_framing(1);
    engine::log::info("gray");
    set_drag(car(1), 0.01f);
    show(car(1), true);
    drift_level_cleanup();
    show(Driftscript, true);
    show(soundengine, true);
    // The car is already visible here, but no wait lies between showing and moving it, so both
    // belong to one step.
    place_at(car(1), possimple.get());
    drift_controls_restore();
  }
  if (carrnum == 2) {
    show(car(2), false);
    show(musicopenword, false);
    show(lvldirft1, true);
    co_await engine::wait_seconds(17);
    show(scenedirft, false);
    show(car(0), false);
    show(car(1), false);
    show(car(3), false);
    show(entry(levels, MainMenu::Levelno), true);
    show(scenedirft4, true);
    co_await engine::wait_seconds(12);
    show(scenedirft4, false);
    co_await engine::wait_seconds(0.1);
    show(vehcamera, true);
    car_camera_framing(2);
    drift_level_cleanup();
    show(car(2), true);
    show(Driftscript, true);
    show(level3, false);
    show(soundengine, true);
    set_drag(car(2), 0.01f);
    show(car(2), true);
    place_at(car(2), possimple.get());
    drift_controls_restore();
  }
  if (carrnum == 3) {
    show(car(3), false);
    show(car(2), false);
    show(musicopenword, false);
    show(lvldirft1, true);
    co_await engine::wait_seconds(17);
    show(scenedirft, false);
    show(car(0), false);
    show(car(1), false);
    show(entry(levels, MainMenu::Levelno), true);
    show(scenedirft5, true);
    co_await engine::wait_seconds(12);
    show(scenedirft5, false);
    co_await engine::wait_seconds(0.1);
    show(car(3), true);
    show(level3, false);
    show(vehcamera, true);
    car_camera_framing(3);
    drift_level_cleanup();
    set_drag(car(3), 0.01f);
    place_at(car(3), possimple.get());
    show(car(3), true);
    show(Driftscript, true);
    show(soundengine, true);
    drift_controls_restore();
  }
}
