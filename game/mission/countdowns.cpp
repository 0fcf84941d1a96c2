#include "game/mission/countdowns.h"

#include "engine/core/reflect.h"

void timesecond2::on_start() {
  timerIsRunning = true;
  iiinstances = this;
  timeRemaining = 40;
}

void policetarget::on_start() {
  timerIsRunning = true;
  iiiinstances = this;
  timeRemaining = 50;
}

void TimerSeconds::on_start() {
  timerIsRunning = true;
  insss = this;
}

namespace {
const engine::Registration<timesecond2> timesecond2_type("timesecond2", [](auto& t) {
  t.published("iiinstances", &timesecond2::iiinstances);
  t.field("timeRemaining", &timesecond2::timeRemaining);
  t.field("timerIsRunning", &timesecond2::timerIsRunning);
});
const engine::Registration<policetarget> policetarget_type("policetarget", [](auto& t) {
  t.published("iiiinstances", &policetarget::iiiinstances);
  t.field("timeRemaining", &policetarget::timeRemaining);
  t.field("timerIsRunning", &policetarget::timerIsRunning);
});
const engine::Registration<TimerSeconds> timer_seconds_type("TimerSeconds", [](auto& t) {
  t.published("insss", &TimerSeconds::insss);
  t.field("timeRemaining", &TimerSeconds::timeRemaining);
  t.field("timerIsRunning", &TimerSeconds::timerIsRunning);
});
}  // namespace
