// The "fail" collision's ending: the car brakes, and three seconds later the police chase is shut
// down behind the failure panel. No coins are taken and the sound stays on.
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_steps.h"

using namespace mission_steps;
using G = gamemanager;

engine::Sequence gameplay::failcllll() {
  set_drag(chosen_car(), 5);
  co_await engine::wait_seconds(3);
  show(FailedPnl, true);
  for (auto f : {&G::playbtn, &G::mappolice, &G::mappolice1, &G::mappolice2, &G::mappolice3, &G::gametime, &G::lvl8,
                 &G::caraiipolice, &G::poliesound})
    dir(f, false);
  show(cubepoliceee1, false);
  show(chkkkcubee1, false);
  if (gamemanager* d = director()) enable_script<policetarget>(d->lvl8, false);
  show(pickdrop, true);
}
