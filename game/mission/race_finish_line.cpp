/*
 * Decides a race by the first tagged object to enter the trigger and, when that is the opponent,
 * plays out the loss over time. winner_ leaves none once and is not reset here, so it guards
 * against a second result while lostcll is still waiting.
 */
#include "game/mission/race_finish_line.h"

#include "game/mission/mission_steps.h"

using namespace mission_steps;

void RaceFinishLine::on_trigger_enter(engine::GameObject& other) {
  if (winner_ != Winner::none) return;
  if (other.tag() == "Player") {
    winner_ = Winner::player;
  } else if (other.tag() == opponent_tag) {
    // Set before the sequence starts, so an entry during its wait already finds the race decided.
    winner_ = Winner::opponent;
    start(lostcll());
  }
}

std::string RaceFinishLine::winner_name() const {
  switch (winner_) {
    case Winner::player: return "player";
    case Winner::opponent: return "opponent";
    case Winner::none: break;
  }
  return "none";
}

engine::Sequence RaceFinishLine::lostcll() {
  object().set_tag("Untagged");  // the player arriving now finds no finish
  // Without a director or a chosen car the braking is skipped, and the banner and panel still
  // follow.
  if (gamemanager* d = director()) set_drag(entry(d->player, gamemanager::carrnum), 5);
  dir(&gamemanager::playbtn, false);
  dir(&gamemanager::soundracing, false);
  show(banner, true);
  co_await engine::wait_seconds(panel_delay);
  show(banner, false);  // the panel says it from here on
  if (panel) show(panel, true);
  else dir(&gamemanager::failpnl, true);
}

namespace {
const engine::Registration<RaceFinishLine> race_finish_line_type("RaceFinishLine", [](auto& t) {
  t.field("opponent_tag", &RaceFinishLine::opponent_tag);
  t.field("banner", &RaceFinishLine::banner);
  t.field("panel", &RaceFinishLine::panel);
  t.field("panel_delay", &RaceFinishLine::panel_delay).range(0, 60);
  t.property("winner", &RaceFinishLine::winner_name);
});
}  // namespace
