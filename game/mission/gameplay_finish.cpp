// The completion sequences of the missions, and the short sequences of the offer zones. A
// completion parks the car, plays the finish scene, shows `compnl` and switches the city's
// mission markers so that the next missions open. Completing pays nothing and stores nothing.
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_steps.h"

using namespace mission_steps;
using G = gamemanager;

// The drift mission ("finish").
engine::Sequence gameplay::finshcll() {
  for (auto f :
       {&G::soundengine, &G::musicopenword, &G::mp4, &G::totalscrose1, &G::gametime, &G::cutscenesound, &G::gamesound})
    dir(f, false);
  show(finishsound, true);
  show(finishcamdri, false);
  show(finishcam, true);
  park(chosen_car(), df, 5);
  dir(&G::men, false);
  co_await engine::wait_seconds(3);
  show(completeimage, true);
  co_await engine::wait_seconds(6);
  show(completeimage, false);
  show(finishcam, false);
  master_volume(0);
  show(compnl, true);
  // Off and on again within the step: the drift root ends active.
  dir(&G::lvldirft1, false);
  show(finishsound, false);
  dir(&G::lvldirft1, true);
  if (gamemanager* d = director()) show(entry(d->levels, MainMenu::Levelno), false);
  show(cubedirft, false);
  show(cubedriving, false);
  show(cubeddestruction, true);
  show(pickdrop, false);
  show(pickdrop1, false);
}

// The race ("finish1").
engine::Sequence gameplay::finish1cll() {
  for (auto f : {&G::soundengine, &G::musicopenword, &G::mp4}) dir(f, false);
  set_drag(chosen_car(), 5);
  show(effects, true);
  dir(&G::level2, false);
  move_to(chosen_car(), positionlevelend);
  for (auto f : {&G::aicarracing, &G::cutscenesound, &G::gamesound, &G::soundracing}) dir(f, false);
  show(finishsound, true);
  show(lastracing, true);
  co_await engine::wait_seconds(4);
  show(completeimage, true);
  co_await engine::wait_seconds(6);
  show(completeimage, false);
  show(lastracing, false);
  master_volume(0);
  show(chosen_car(), false);
  show(compnl, true);
  show(effects, false);
  show(pickdrop, false);
  show(pickdrop1, false);
}

// The driving lesson ("finish2").
engine::Sequence gameplay::finish2() {
  for (auto f : {&G::soundengine, &G::musicopenword, &G::cutscenesound, &G::gamesound, &G::drivingsoundgame, &G::mp4})
    dir(f, false);
  show(finishsound, true);
  set_drag(chosen_car(), 15);
  dir(&G::level3, false);
  dir(&G::road2, false);
  move_to(chosen_car(), positiondriving);
  co_await engine::wait_seconds(1);
  dir(&G::vehcamera, false);
  dir(&G::gametime, false);
  show(finishcamdri, true);
  show(completeimage, true);
  co_await engine::wait_seconds(8);
  show(completeimage, false);
  master_volume(0);
  show(finishcamdri, false);
  show(compnl, true);
  show(cubedriving, false);
  show(cubedirft, true);
  show(pickdrop, false);
  show(pickdrop1, false);
  show(finishsound, false);
  dir(&G::road2, false);
  dir(&G::road33, true);
}

// Pick-up and drop-off ("finish3"): the director's pick-up objects go, then the car's markers.
engine::Sequence gameplay::finish3() {
  for (auto f : {&G::musicopenword, &G::cutscenesound, &G::gamesound, &G::drivingsoundgame, &G::pickdrop, &G::mp4})
    dir(f, false);
  show(finishsound, true);
  set_drag(chosen_car(), 15);
  dir(&G::girlcar, false);
  dir(&G::blackpnl, true);
  co_await engine::wait_seconds(2);
  dir(&G::blackpnl, false);
  dir(&G::level4, false);
  move_to(chosen_car(), endpospick);
  co_await engine::wait_seconds(1);
  dir(&G::vehcamera, false);
  show(camerlate, true);
  co_await engine::wait_seconds(4);
  show(camerlate, false);
  show(compnl, true);
  master_volume(0);
  dir(&G::road4, false);
  show(finishsound, false);
  show(pickdrop, false);
  show(pickdrop1, false);
  show(cubedriving, true);
}

// The checkpoint run ("finish4"): its countdown stops at once.
engine::Sequence gameplay::finish4() {
  for (auto f : {&G::musicopenword, &G::cutscenesound, &G::gamesound, &G::drivingsoundgame, &G::mp4}) dir(f, false);
  show(finishsound, false);
  show(soundlast5, true);
  set_drag(chosen_car(), 15);
  if (gamemanager* d = director()) enable_script<timesecond2>(d->lvl5, false);
  dir(&G::gametime, false);
  dir(&G::lvl5, false);
  move_to(chosen_car(), endposcck);
  dir(&G::vehcamera, false);
  show(complete5, true);
  co_await engine::wait_seconds(9);
  show(compnl, true);
  show(complete5, false);
  show(soundlast5, false);
  master_volume(0);
  for (Obj* m : {&cubedriving, &cubedirft, &cubeddestruction, &cubennarroww, &chkkkcubee}) show(*m, false);
  show(cubepoliceee, true);
  for (Obj* m : {&chkkkcubee1, &cubepoliceee1, &pickdrop, &pickdrop1}) show(*m, false);
}

// The narrow road ("finish5"): the countdown stops; the sound stays as it is.
engine::Sequence gameplay::finish5cll() {
  park(chosen_car(), posnarow7, 10);
  for (auto f : {&G::musicopenword, &G::cutscenesound, &G::gamesound, &G::mp4}) dir(f, false);
  if (gamemanager* d = director()) enable_script<timesecond2>(d->lvl7, false);
  dir(&G::gametime, false);
  co_await engine::wait_seconds(1);
  show(finishsound, true);
  dir(&G::playbtn, false);
  show(entry(neweffect, gamemanager::carrnum), true);
  co_await engine::wait_seconds(3);
  show(compnl, true);
  show(finishsound, false);
  dir(&G::lvl7, false);
  for (Obj* m : {&cubedriving, &cubedirft, &cubeddestruction, &cubennarroww}) show(*m, false);
  show(chkkkcubee, true);
  show(pickdrop, false);
  show(pickdrop1, false);
}

// The destruction won: the ninth box was blue.
engine::Sequence gameplay::blueboxcll() {
  co_await engine::wait_seconds(3);
  show(compnl, true);
  for (Obj* m : {&cubedriving, &cubedirft, &cubeddestruction}) show(*m, false);
  show(cubennarroww, true);
  show(pickdrop, false);
}

// --- offer zones ---

engine::Sequence gameplay::cuberacingcll() {
  co_await engine::wait_seconds(2);
  dir(&G::acceptracing, false);
}

engine::Sequence gameplay::cuberacerawardedcll() {
  co_await engine::wait_seconds(4);
  show(pnlracing, false);
  dir(&G::acceptracing, false);
}

// The passenger gets in behind a black screen; the car is released after it.
engine::Sequence gameplay::cubepick11() {
  dir(&G::girl2, false);
  dir(&G::blackpnl, true);
  co_await engine::wait_seconds(2);
  dir(&G::blackpnl, false);
  if (gamemanager* d = director()) set_drag(entry(d->player, gamemanager::carrnum), 0.01f);
  dir(&G::girlcar, true);
  dir(&G::chkpoints, true);
}
