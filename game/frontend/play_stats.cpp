/*
 * Puts the play record's totals and best times on the labels each time refresh is called, and
 * notes a session when the component is created. Labels left unset are skipped.
 */
#include "game/frontend/play_stats.h"

#include <cmath>

#include <fmt/format.h>

#include "game/analytics/play_record.h"

std::string race_time(float seconds) {
  // Also keeps NaN and infinity away from lround, which has no defined result for them.
  if (!std::isfinite(seconds) || seconds <= 0) return "-";
  // Rounding comes before the split so that it carries over: 59.96 seconds becomes 600 tenths and
  // reads "1:00.0", not "0:60.0".
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  return fmt::format("{}:{:02}.{}", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

namespace {
void say(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (auto* t = label.get()) t->text = text;
}
}  // namespace

void PlayStats::on_created() { play_record::note_session(object().world()); }

void PlayStats::refresh() {
  const play_record::Totals t = play_record::totals();
  say(sessionsText, std::to_string(t.sessions));
  say(startedText, std::to_string(t.started));
  say(wonText, std::to_string(t.won));
  say(lostText, std::to_string(t.lost));
  say(driftText, std::to_string(t.best_drift));
  // The position in the list is the level number.
  for (std::size_t n = 0; n < bestTimeTexts.size(); ++n) {
    const auto best = play_record::level(static_cast<int>(n)).best_seconds;
    say(bestTimeTexts[n], best ? race_time(*best) : "-");
  }
  // The note must be up exactly when recording is off, so equal states mean it has to switch.
  if (auto* note = offNote.get(); note && note->active_self() == play_record::enabled()) note->set_active(!play_record::enabled());
}

namespace {
const engine::Registration<PlayStats> play_stats_type("PlayStats", [](auto& t) {
  t.field("sessionsText", &PlayStats::sessionsText);
  t.field("startedText", &PlayStats::startedText);
  t.field("wonText", &PlayStats::wonText);
  t.field("lostText", &PlayStats::lostText);
  t.field("driftText", &PlayStats::driftText);
  t.field("bestTimeTexts", &PlayStats::bestTimeTexts);
  t.field("offNote", &PlayStats::offNote);
  t.handler("refresh", &PlayStats::refresh);
});
}  // namespace
