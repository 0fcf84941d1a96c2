/*
 * Keeps play counters in stored settings: sessions, drifts, and for each level its starts, wins,
 * losses and best time. The recording functions check the opt-out first, then bump a counter and,
 * where there is a record, replace it only when beaten. Reading ignores the opt-out, so earlier
 * figures can still be read.
 */
#include "game/analytics/play_record.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/world.h"
#include "game/core/settings_keys.h"

namespace play_record {
namespace {

const stored::IntKey Sessions{"StatSessions"};
const stored::IntKey Drifts{"StatDrifts"};
const stored::IntKey BestDrift{"StatBestDrift"};
stored::IntKey Started(int n) { return stored::IntKey(stored::numbered("StatStarted", n)); }
stored::IntKey Won(int n) { return stored::IntKey(stored::numbered("StatWon", n)); }
stored::IntKey Lost(int n) { return stored::IntKey(stored::numbered("StatLost", n)); }
stored::FloatKey BestTime(int n) { return stored::FloatKey(stored::numbered("StatBestTime", n)); }

// Made in a world once its session is counted; the world owns it and ends with it.
class SessionCounted : public engine::System {
 public:
  explicit SessionCounted(engine::World&) {}
};

bool counted(int level) { return level >= 0 && level < kLevels; }

// Stops at INT_MAX, where adding one would be signed overflow.
void bump(const stored::IntKey& key) {
  const int v = key.get();
  if (v < INT_MAX) key.set(v + 1);
}

}  // namespace

bool enabled() { return stored::AnalyticsOff.get() != 1; }
void set_enabled(bool on) { stored::AnalyticsOff.set(on ? 0 : 1); }

void session_started() {
  if (enabled()) bump(Sessions);
}

void note_session(engine::World& world) {
  if (world.find_system<SessionCounted>()) return;
  // The marker is left even when recording is off, so switching it on later does not count this
  // world's session.
  world.system<SessionCounted>();
  session_started();
}

void level_started(int level) {
  if (enabled() && counted(level)) bump(Started(level));
}

void level_won(int level, float seconds) {
  if (!enabled() || !counted(level)) return;
  bump(Won(level));
  // The win is already counted here; only the time is rejected.
  if (!std::isfinite(seconds) || seconds <= 0) return;
  const stored::FloatKey best = BestTime(level);
  // The first valid time is stored as it is; after that, 42.5 replaces 50 but not 40.
  if (!best.exists() || seconds < best.get()) best.set(seconds);
}

void level_lost(int level) {
  if (enabled() && counted(level)) bump(Lost(level));
}

void drift_scored(int points) {
  if (!enabled() || points <= 0) return;
  bump(Drifts);
  if (points > BestDrift.get()) BestDrift.set(points);
}

LevelStats level(int n) {
  LevelStats s;
  if (!counted(n)) return s;
  s.started = Started(n).get();
  s.won = Won(n).get();
  s.lost = Lost(n).get();
  if (const stored::FloatKey best = BestTime(n); best.exists() && best.get() > 0) s.best_seconds = best.get();
  return s;
}

Totals totals() {
  Totals t;
  t.sessions = Sessions.get();
  long long started = 0, won = 0, lost = 0;
  for (int n = 0; n < kLevels; ++n) {
    LevelStats s = level(n);
    started += s.started;
    won += s.won;
    lost += s.lost;
  }
  // Sums are kept in long long because two levels can exceed an int: 2147483647 + 1 is reported as
  // 2147483647.
  auto fit = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, INT_MAX)); };
  t.started = fit(started);
  t.won = fit(won);
  t.lost = fit(lost);
  t.drifts = Drifts.get();
  t.best_drift = BestDrift.get();
  return t;
}

}  // namespace play_record
