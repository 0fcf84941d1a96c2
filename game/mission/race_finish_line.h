#pragma once
// RaceFinishLine: sits on the race's finish zone and tells who crossed the line first. The player's
// car first leaves the win to its own script, which reads the zone's "finish1" tag. The opponent
// first loses the race: the zone stops being a finish (its tag goes), the chosen car brakes, the
// in-play controls go, the lose banner shows, and `panel_delay` seconds later the race's own
// failure panel (`panel`; unset, the level director's) takes the banner's place. Whoever crosses after
// the first changes nothing.
#include <string>

#include "engine/core/sequence.h"
#include "engine/core/world.h"

class RaceFinishLine : public engine::Component {
 public:
  std::string opponent_tag = "opponent";   // the tag of the racing opponent's car
  engine::Ref<engine::GameObject> banner;    // shown as the opponent wins
  engine::Ref<engine::GameObject> panel;     // the race-lost panel; unset: the director's failpnl
  float panel_delay = 3;                     // scaled seconds from the banner to the panel

  enum class Winner { none, player, opponent };
  Winner winner() const { return winner_; }
  std::string winner_name() const;  // "none", "player" or "opponent"

  void on_trigger_enter(engine::GameObject& other) override;
  engine::Sequence lostcll();

 private:
  Winner winner_ = Winner::none;
};
