#pragma once
// The play record: what the player did, counted on this device in the preferences store and
// never sent anywhere. Sessions, levels started, won and lost, the best time of each level won
// and the best drift score. The mission scripts report through the calls below; with the
// player's off switch ("AnalyticsOff" = 1) every call records nothing, and what was counted
// before stays to be shown.
//
//   play_record::level_started(MainMenu::Levelno);
//   play_record::level_won(MainMenu::Levelno, seconds_played);
#include <optional>

namespace engine {
class World;
}

namespace play_record {

inline constexpr int kLevels = 8;  // level numbers 0..7; others are not counted

bool enabled();
void set_enabled(bool on);

void session_started();
// Counts a session once per world (one run of the game), however often the menu starts in it.
void note_session(engine::World& world);
void level_started(int level);
// `seconds` from the start of play to the win; a time that is not a positive number counts the
// win without a time.
void level_won(int level, float seconds);
void level_lost(int level);
// Points of one finished drift; 0 or less (or past what an int holds) is not a score.
void drift_scored(int points);

struct LevelStats {
  int started = 0, won = 0, lost = 0;
  std::optional<float> best_seconds;
};
LevelStats level(int level);

struct Totals {
  int sessions = 0;
  int started = 0, won = 0, lost = 0;
  int drifts = 0;      // drifts scored
  int best_drift = 0;  // points
};
Totals totals();

}  // namespace play_record
