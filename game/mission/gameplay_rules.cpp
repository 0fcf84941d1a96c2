// The traffic rules of the driving lesson: stopping in a stop zone is judged only in level 2;
// leaving a "stop" or "stop1" zone without stopping breaks the rule in every level.
#include "engine/bodies/rigidbody.h"
#include "game/frontend/main_menu.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_steps.h"

using namespace mission_steps;

// The stored stop zone stops reporting; with none stored the step is skipped.
void gameplay::switch_stop_zone_off() {
  if (auto* box = DESTORY ? DESTORY->get<engine::BoxCollider>() : nullptr) box->set_enabled(false);
}

engine::Sequence gameplay::stop_rule(Obj& figure_off, Obj& figure_on, Obj& effect_off) {
  if (MainMenu::Levelno != 2) co_return;
  show(figure_off, false);
  show(figure_on, true);
  switch_stop_zone_off();
  dir(&gamemanager::road2, false);
  co_await engine::wait_seconds(2);
  show(stopimge, false);
  co_await engine::wait_seconds(3);
  show(effect_off, false);
  show(rulefolw, true);
  show(weldone, true);
  co_await engine::wait_seconds(2);
  show(rulefolw, false);
  dir(&gamemanager::road2, true);
}

engine::Sequence gameplay::Stopplzcall() { return stop_rule(manon1, manoff2, effect); }

engine::Sequence gameplay::Stoplzcall11() { return stop_rule(manon, menoff, effect1); }

engine::Sequence gameplay::Stoplzcall2() {
  if (MainMenu::Levelno != 2) co_return;
  switch_stop_zone_off();
  co_await engine::wait_seconds(2);
  show(stopimge, false);
  show(rulefolw, true);
  show(weldone, true);
  co_await engine::wait_seconds(2);
  show(rulefolw, false);
}

engine::Sequence gameplay::crosscall() {
  switch_stop_zone_off();
  show(unfolwrule1, true);
  vibrate();
  co_await engine::wait_seconds(2);
  show(unfolwrule1, false);
}
