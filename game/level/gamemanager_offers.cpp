// Mission offers met in free roam. An accept of a mission with a level of its own jumps: after the
// interstitial it stores the level and reloads the gameplay scene, whose director plays that
// level's intro. A decline, after the interstitial, waits 30 seconds and moves the suggested
// mission on round the ring: pick-up, driving, drift, destruction, narrow road, checkpoint run,
// police chase and back to pick-up. A load within the 30 seconds ends the wait, so the ring stays.
#include "engine/core/world.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/level/gamemanager_steps.h"

using namespace director_steps;

void gamemanager::level_jump(int level) {
  after_interstitial(this, [level](gamemanager&) {
    MainMenu::Levelno = level;
    engine::load_scene("Gameplay");
  });
}

void gamemanager::btnracingaccepy() { level_jump(1); }

void gamemanager::btndriving() {
  after_interstitial(this, [](gamemanager& g) { g.start("btndrivingcll"); });
}

// The driving offer jumps from a sequence of its own; the reload ends it.
engine::Sequence gamemanager::btndrivingcll() {
  MainMenu::Levelno = 2;
  engine::load_scene("Gameplay");
  co_return;
}

void gamemanager::pickbtn() { level_jump(3); }
void gamemanager::ckkcll() { level_jump(4); }
void gamemanager::btndistruction() { level_jump(5); }
void gamemanager::btnnarrow() { level_jump(6); }
void gamemanager::btnnplice() { level_jump(7); }

gamemanager::Obj& gamemanager::ring_object(int index) {
  Obj* ring[] = {&pnlpickoff, &pnldrivingon, &pnldirfton, &pnldestructionon, &pnlnarrowon, &pnlchkon, &pnlpoliccccon};
  return *ring[((index % 7) + 7) % 7];
}

void gamemanager::decline(int ring_index) {
  after_interstitial(this, [ring_index](gamemanager& g) { g.start(g.advance_ring(ring_index)); });
}

// It hides the declined offer's ring object and shows the next whatever stands active by then.
engine::Sequence gamemanager::advance_ring(int ring_index) {
  co_await engine::wait_seconds(30);
  show(ring_object(ring_index), false);
  show(ring_object(ring_index + 1), true);
}

void gamemanager::ignorepick() { decline(0); }
void gamemanager::ignoredriving() { decline(1); }
void gamemanager::dirftpp() { decline(2); }
void gamemanager::destructionnnn() { decline(3); }
void gamemanager::narroewww() { decline(4); }
void gamemanager::chkkkp() { decline(5); }
void gamemanager::policeeeee() { decline(6); }
