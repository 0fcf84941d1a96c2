/*
 * Polls the panels frame by frame and reports at most one start and one result per recorder. The
 * start must be seen before a result counts, and the first result sets `ended_`, after which later
 * frames return at once.
 */
#include "game/analytics/play_recorder.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "game/analytics/play_record.h"
#include "game/frontend/main_menu.h"

namespace {

bool any_up(const std::vector<engine::Ref<engine::GameObject>>& panels) {
  return std::any_of(panels.begin(), panels.end(), [](const auto& p) { return p && p->active_in_hierarchy(); });
}

}  // namespace

void PlayRecorder::on_frame() {
  const int level = MainMenu::Levelno;
  if (ended_ || level < 1 || level >= play_record::kLevels) return;
  const double now = object().world().time().scaled;
  if (!started_) {
    if (!play || !play->active_in_hierarchy()) return;
    started_ = true;
    started_at_ = now;
    play_record::level_started(level);
  }
  // A win is tested first, so a frame showing both kinds of panel counts as won. A win in the very
  // frame play starts has a time of 0.
  if (any_up(won)) {
    ended_ = true;
    won_seconds_ = static_cast<float>(now - started_at_);
    play_record::level_won(level, *won_seconds_);
  } else if (any_up(lost)) {
    ended_ = true;
    play_record::level_lost(level);
  }
}

namespace {
const engine::Registration<PlayRecorder> play_recorder_type("PlayRecorder", [](auto& t) {
  t.field("play", &PlayRecorder::play).required();
  t.field("won", &PlayRecorder::won);
  t.field("lost", &PlayRecorder::lost);
});
}  // namespace
