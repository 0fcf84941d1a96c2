/*
 * The handlers and the late step only set flags, and apply() turns them into a time scale, so
 * release, hand-over and disabling all end a hold the same way. raised_ records that this script
 * set the scale, so 1 is written back once and a scale set elsewhere is left alone while nothing
 * is held.
 */
#include "game/level/intro_fast_forward.h"

#include "engine/core/reflect.h"
#include "game/level/gamemanager.h"

namespace {
bool shows(const engine::Ref<engine::GameObject>& object) {
  return object && object->active_in_hierarchy();
}
}  // namespace

bool IntroFastForward::handed_over() const {
  const gamemanager* director = gamemanager::inst.get();
  if (!director) return false;
  return shows(director->playbtn) || shows(director->startenger) || shows(director->personcontrol);
}

void IntroFastForward::hold() {
  held_ = !over_;
  apply();
}

void IntroFastForward::release() {
  held_ = false;
  apply();
}

void IntroFastForward::on_start() {
  over_ = handed_over();
  if (button) button->set_active(!over_);
}

void IntroFastForward::on_late() {
  if (!over_ && handed_over()) {
    over_ = true;
    held_ = false;
    if (button) button->set_active(false);
  }
  // Runs each frame, so while the button is held factor replaces whatever scale another script
  // wrote since.
  apply();
}

void IntroFastForward::on_disable() {
  held_ = false;
  apply();
}

void IntroFastForward::apply() {
  auto& time = engine::world().time();
  if (held_ && !over_) {
    time.scale = factor;
    raised_ = true;
  } else if (raised_) {
    time.scale = 1;
    raised_ = false;
  }
}

namespace {
const engine::Registration<IntroFastForward> intro_fast_forward_type("IntroFastForward", [](auto& t) {
  t.field("button", &IntroFastForward::button);
  t.field("factor", &IntroFastForward::factor).range(1, 10);
  t.property("held", &IntroFastForward::held);
  t.property("intro_over", &IntroFastForward::intro_over);
  t.handler("hold", &IntroFastForward::hold);
  t.handler("release", &IntroFastForward::release);
});
}  // namespace
