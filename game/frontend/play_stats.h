#pragma once
// PlayStats: the player's statistics on the profile panel, from the play record kept on the
// device (game/analytics/play_record.h). Counts the run's session when the menu first starts and
// fills its labels whenever its object is shown.
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class PlayStats : public engine::Component {
 public:
  engine::Ref<engine::Text> sessionsText;
  engine::Ref<engine::Text> startedText;
  engine::Ref<engine::Text> wonText;
  engine::Ref<engine::Text> lostText;
  engine::Ref<engine::Text> driftText;
  // By level number; entries left unset are skipped. "-" until the level is won with a time.
  std::vector<engine::Ref<engine::Text>> bestTimeTexts;
  engine::Ref<engine::GameObject> offNote;  // shown while the record is switched off

  void on_created() override;
  void on_enable() override { refresh(); }
  void refresh();
};

// "1:05.3" for 65.3 seconds, "-" for none.
std::string race_time(float seconds);
