#pragma once
// PlayRecorder: keeps the play record of a mission level from what the player sees. Play starts
// when the in-play interface first comes up; a completion panel coming up is a win (with the
// seconds since play started), a failure panel a loss. Once per level run: a restart or a level
// jump loads the scene again, with a new recorder. Free roam (level 0) is not a mission.
#include <optional>
#include <vector>

#include "engine/core/world.h"

class PlayRecorder : public engine::Component {
 public:
  engine::Ref<engine::GameObject> play;                 // the in-play interface
  std::vector<engine::Ref<engine::GameObject>> won;     // completion panels
  std::vector<engine::Ref<engine::GameObject>> lost;    // failure panels

  void on_frame() override;

  // The seconds from the start of play to the win, once a completion panel has come up.
  std::optional<float> won_seconds() const { return won_seconds_; }

 private:
  std::optional<float> won_seconds_;
  bool started_ = false, ended_ = false;
  double started_at_ = 0;
};
