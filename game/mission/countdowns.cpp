#include "game/mission/countdowns.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/core/reflect.h"
#include "game/ads/ads_wrapper.h"
#include "game/core/coins.h"
#include "game/frontend/main_menu.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_steps.h"

using Quorvel::Advertisement::AdsWrapper;
using namespace mission_steps;
using G = gamemanager;

namespace {
engine::GameObject* chosen(const std::vector<engine::Ref<engine::GameObject>>& cars) {
  return entry(cars, gamemanager::carrnum);
}
}  // namespace

// --- shared ---

std::string countdown_text(float seconds, bool two_digit_minutes) {
  const double t = static_cast<double>(seconds) + 1.0;
  const int minutes = static_cast<int>(std::floor(t / 60.0));
  const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0)));
  return two_digit_minutes ? fmt::format("{:02}:{:02}", minutes, secs) : fmt::format("{}:{:02}", minutes, secs);
}

void countdown_base::DisplayTime(float seconds) {
  if (timeText) timeText->text = countdown_text(seconds, two_digit_minutes());
}

void countdown_base::on_frame() {
  if (!timerIsRunning) return;
  if (timeRemaining > 0) {
    timeRemaining -= static_cast<float>(engine::world().time().delta);
    DisplayTime(timeRemaining);
  } else {
    at_zero();
  }
}

// --- timesecond2 ---

void timesecond2::on_start() {
  timerIsRunning = true;
  iiinstances = this;
  timeRemaining = 40;
  DisplayTime(timeRemaining);
}

void timesecond2::ResetTimer() {
  timeRemaining = 45;
  timerIsRunning = true;
  DisplayTime(timeRemaining);
}

void timesecond2::ResetTimer1() {
  timeRemaining = 40;
  timerIsRunning = true;
  DisplayTime(timeRemaining);
}

void timesecond2::at_zero() {
  show(youlose, true);
  dir(&G::playbtn, false);
  set_drag(chosen(player), 5);
  engine::log::info("Time has run out!");
  timeRemaining = 0;
  timerIsRunning = false;
  start(failcall());
}

// Out of time: four seconds of the lose banner, then the penalty and the failure panel.
engine::Sequence timesecond2::failcall() {
  set_drag(chosen(player), 5);
  co_await engine::wait_seconds(4);
  dir(&G::gametime, false);
  dir(&G::totalscrose1, false);
  show(youlose, false);
  master_volume(0);
  // Through the one coin helper: it may go below zero, but it never wraps.
  stored::add_coins(-200);
  show(FailedPnl, true);
  dir(&G::lvl7, false);
  dir(&G::aicarracing, false);
  gameplay* car = gameplay::instances.get();
  if (MainMenu::Levelno == 4 && car) {
    show(car->cubepoliceee, true);
    show(car->chkkkcubee, false);
    show(car->pickdrop, false);
    show(car->pickdrop1, false);
  }
  if (MainMenu::Levelno == 6 && (car = gameplay::instances.get())) {
    show(car->cubepoliceee1, false);
    show(car->chkkkcubee1, false);
    show(car->chkkkcubee, true);
    show(car->pickdrop, false);
    show(car->pickdrop1, false);
  }
}

// --- policetarget ---

void policetarget::on_start() {
  timerIsRunning = true;
  iiiinstances = this;
  timeRemaining = 50;
  DisplayTime(timeRemaining);
}

void policetarget::ResetTimer() {
  timeRemaining = 50;
  timerIsRunning = true;
  DisplayTime(timeRemaining);
}

void policetarget::at_zero() {
  timeRemaining = 0;
  timerIsRunning = false;
  start(ffailcall());
}

// Lasted out the chase: the celebration, then the completion panel and the markers.
engine::Sequence policetarget::ffailcall() {
  set_drag(chosen(player), 5);
  show(FailedPnl, false);
  for (auto f : {&G::playbtn, &G::mappolice, &G::mappolice1, &G::mappolice2, &G::mappolice3, &G::gametime,
                 &G::caraiipolice, &G::poliesound})
    dir(f, false);
  if (gameplay* car = gameplay::instances.get()) {
    show(car->finishsound, true);
    show(entry(car->neweffect, gamemanager::carrnum), true);
  }
  co_await engine::wait_seconds(4);
  gameplay* car = gameplay::instances.get();
  if (car) show(entry(car->neweffect, gamemanager::carrnum), false);
  dir(&G::poliesound, false);
  if (car) {
    for (auto* m : {&car->cubedriving, &car->cubedirft, &car->cubeddestruction, &car->cubennarroww, &car->chkkkcubee,
                    &car->cubepoliceee})
      show(*m, false);
  }
  // lvl8 carries this script: the rest of this step still runs, the sequence ends after it.
  dir(&G::lvl8, false);
  if (car) {
    show(car->pickdrop, true);
    show(car->compnl, true);
    show(car->finishsound, false);
  }
  show(complete, true);
}

// --- TimerSeconds ---

void TimerSeconds::on_start() {
  timerIsRunning = true;
  insss = this;
}

void TimerSeconds::at_zero() {
  engine::log::info("Time has run out!");
  timeRemaining = 0;
  timerIsRunning = false;
  if (hasShown) return;
  hasShown = true;
  // Online the panel comes two real seconds later: not at all if this scene has been replaced
  // meanwhile, or the next scene's director would show its panel for this countdown.
  engine::Ref<TimerSeconds> self(this);
  if (auto* ads = AdsWrapper::GetInstance())
    ads->ShowInterstitial([self] {
      if (self) dir(&G::failpnl, true);
    });
}

namespace {
// The countdowns sit on the level roots inside the director's stage, out of reach of the panels
// in a scene file; their references are optional and an unset one skips its step.
template <typename T>
void countdown_fields(engine::TypeBuilder<T>& t) {
  t.field("timeRemaining", static_cast<float T::*>(&T::timeRemaining));
  t.field("timerIsRunning", static_cast<bool T::*>(&T::timerIsRunning));
  t.field("timeText", static_cast<engine::Ref<engine::Text> T::*>(&T::timeText));
  t.handler("DisplayTime", static_cast<void (T::*)(float)>(&T::DisplayTime));
}

const engine::Registration<timesecond2> timesecond2_type("timesecond2", [](auto& t) {
  t.published("iiinstances", &timesecond2::iiinstances);
  countdown_fields(t);
  t.field("FailedPnl", &timesecond2::FailedPnl);
  t.field("youlose", &timesecond2::youlose);
  t.field("player", &timesecond2::player);
  t.handler("ResetTimer", &timesecond2::ResetTimer);
  t.handler("ResetTimer1", &timesecond2::ResetTimer1);
  t.sequence("failcall", &timesecond2::failcall);
});
const engine::Registration<policetarget> policetarget_type("policetarget", [](auto& t) {
  t.published("iiiinstances", &policetarget::iiiinstances);
  countdown_fields(t);
  t.field("FailedPnl", &policetarget::FailedPnl);
  t.field("complete", &policetarget::complete);
  t.field("player", &policetarget::player);
  t.handler("ResetTimer", &policetarget::ResetTimer);
  t.sequence("ffailcall", &policetarget::ffailcall);
});
const engine::Registration<TimerSeconds> timer_seconds_type("TimerSeconds", [](auto& t) {
  t.published("insss", &TimerSeconds::insss);
  countdown_fields(t);
  t.field("hasShown", &TimerSeconds::hasShown);
});
}  // namespace
