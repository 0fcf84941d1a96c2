// The play record kept on the device.
#include "game/analytics/play_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/core/settings_keys.h"
#include "game_world.h"

namespace {

class PlayRecord : public GameWorld {};

// Level 3 takes two starts, three wins and a loss, and level 5 one start and three wins, so the
// totals must be the sums over levels: 2 + 1 starts and 3 + 3 wins.
TEST_F(PlayRecord, LevelsCountStartsWinsLossesAndKeepTheBestTime) {
  play_record::level_started(3);
  play_record::level_started(3);
  play_record::level_won(3, 80.5f);
  play_record::level_won(3, 95.0f);  // slower: the best stays
  play_record::level_won(3, 61.0f);
  play_record::level_lost(3);
  play_record::level_started(5);
  // A win counts whatever time comes with it. NAN, a negative and zero are refused as times, so
  // level 5 ends with three wins and an empty best_seconds instead of a best of 0 that no later
  // run could beat.
  play_record::level_won(5, NAN);  // won, no time to keep
  play_record::level_won(5, -3);
  play_record::level_won(5, 0);
  const play_record::LevelStats three = play_record::level(3);
  EXPECT_EQ(three.started, 2);
  EXPECT_EQ(three.won, 3);
  EXPECT_EQ(three.lost, 1);
  ASSERT_TRUE(three.best_seconds);
  EXPECT_FLOAT_EQ(*three.best_seconds, 61.0f);
  EXPECT_EQ(play_record::level(5).won, 3);
  EXPECT_FALSE(play_record::level(5).best_seconds);
  const play_record::Totals t = play_record::totals();
  EXPECT_EQ(t.started, 3);
  EXPECT_EQ(t.won, 6);
  EXPECT_EQ(t.lost, 1);
}

TEST_F(PlayRecord, LevelsOutsideTheGameAndScoresThatAreNoneAreNotCounted) {
  // -1 and 8 are refused along with the two extremes of int. A refused call must leave the store
  // without even a zero entry, which the empty list below checks.
  for (int level : {-1, 8, INT_MAX, INT_MIN}) {
    play_record::level_started(level);
    play_record::level_won(level, 10);
    play_record::level_lost(level);
  }
  play_record::drift_scored(0);
  play_record::drift_scored(-50);
  EXPECT_TRUE(prefs->list().empty()) << "nothing written";
  // Both scores count as drifts, but the lower one that follows leaves the best at 700.
  play_record::drift_scored(700);
  play_record::drift_scored(300);
  EXPECT_EQ(play_record::totals().best_drift, 700);
  EXPECT_EQ(play_record::totals().drifts, 2);
}

TEST_F(PlayRecord, SwitchedOffItRecordsNothingAndKeepsWhatItHad) {
  play_record::level_won(1, 30);
  // The stored flag is inverted: 1 means recording is off. The 20-second win below would beat the
  // kept 30, so an unchanged best shows that the call was dropped whole.
  play_record::set_enabled(false);
  EXPECT_EQ(stored::AnalyticsOff.get(), 1);
  play_record::session_started();
  play_record::level_started(1);
  play_record::level_won(1, 20);
  play_record::level_lost(1);
  play_record::drift_scored(900);
  EXPECT_EQ(play_record::level(1).won, 1);
  EXPECT_FLOAT_EQ(*play_record::level(1).best_seconds, 30);
  EXPECT_EQ(play_record::level(1).started, 0);
  EXPECT_EQ(play_record::totals().sessions, 0);
  EXPECT_EQ(play_record::totals().best_drift, 0);
  play_record::set_enabled(true);
  play_record::level_lost(1);
  EXPECT_EQ(play_record::level(1).lost, 1);
}

TEST_F(PlayRecord, ASessionCountsOncePerWorldAndCountsStopAtTheTop) {
  play_record::note_session(world);
  play_record::note_session(world);
  EXPECT_EQ(play_record::totals().sessions, 1);
  {
    // A session is tied to the world object, not to the store. A second world on the same prefs
    // therefore adds one, while a repeated call with the first world adds nothing.
    engine::World next;  // the next run
    next.set_prefs(prefs.get());
    play_record::note_session(next);
  }
  EXPECT_EQ(play_record::totals().sessions, 2);
  // The counters are written straight to the store at the top of int. One more win must hold level
  // 2 there, and adding levels 2 and 3 for the totals must stop at INT_MAX too, since signed
  // overflow is undefined.
  prefs->set_int("StatWon2", INT_MAX);
  prefs->set_int("StatWon3", INT_MAX);
  play_record::level_won(2, 5);
  EXPECT_EQ(play_record::level(2).won, INT_MAX);
  EXPECT_EQ(play_record::totals().won, INT_MAX) << "the sum does not wrap";
}

}  // namespace
