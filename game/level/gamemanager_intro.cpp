// The level intros: cutscenes and panels with the driving camera and controls hidden, then the
// chosen car on the level's start marker and play handed over. Levels are tried in ascending
// order; inside a level the car blocks are, each reading `carrnum` anew, so a car number raised
// during a wait runs that car's block after the current one.
#include "engine/components/animation.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/level/gamemanager_steps.h"
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"

using namespace director_steps;

// The waits sit here and the switches in the step methods, so the timing of a level can be read in
// one place. For the race, 17 + 6 + 13 puts the handover 36 seconds after the start; for the chase
// it is 18 + 3, or 21.
engine::Sequence gamemanager::cutscenecll() {
  if (MainMenu::Levelno == 0) {
    level0_a();
    co_await engine::wait_seconds(35);
    level0_b();
  }
  if (MainMenu::Levelno == 1) {
    car_hookup();
    // The number is compared when the loop reaches `c`, so with `carrnum` 1 block 0 is passed over
    // and block 1 runs. Lowering the number to 0 during a wait has no effect on the loop, since
    // block 0 is already behind it. The steps receive `c`, which stays fixed through the waits.
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level1_a(c);
      co_await engine::wait_seconds(17);
      level1_b(c);
      co_await engine::wait_seconds(6);
      level1_c(c);
      co_await engine::wait_seconds(13);
      level1_d(c);
    }
  }
  // No `car_hookup` here, as on level 0: this intro ends with the car still hidden and the
  // engine-start button on screen, not with the player driving.
  if (MainMenu::Levelno == 2) {
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level2_a(c);
      co_await engine::wait_seconds(24);
      level2_b(c);
    }
  }
  if (MainMenu::Levelno == 3) {
    car_hookup();
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level3_a(c);
      co_await engine::wait_seconds(17);
      level3_b(c);
    }
  }
  if (MainMenu::Levelno == 4) {
    car_hookup();
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level4_a(c);
      co_await engine::wait_seconds(4);
      level4_b(c);
    }
  }
  if (MainMenu::Levelno == 5) {
    car_hookup();
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level5_a(c);
      co_await engine::wait_seconds(3);
      level5_b(c);
      co_await engine::wait_seconds(2);
      level5_c(c);
    }
  }
  if (MainMenu::Levelno == 6) {
    car_hookup();
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level6_a(c);
      co_await engine::wait_seconds(3);
      level6_b(c);
    }
  }
  if (MainMenu::Levelno == 7) {
    car_hookup();
    for (int c = 0; c <= 3; ++c) {
      if (carrnum != c) continue;
      level7_a(c);
      co_await engine::wait_seconds(18);
      level7_b(c);
      co_await engine::wait_seconds(3);
      level7_c(c);
    }
  }
}

// --- level 0: free roam, on foot ---

void gamemanager::level0_a() {
  show(musicopenword, false);
  show(road1, false);
  show(cutscenesound, true);
  show(gamesound, false);
  show(vehcamera, false);
  show(playbtn, false);
  show(entry(cutscene, 0), true);
}

// Ends with the player on foot: `vehcamera` stays off from `level0_a` and `personcontrol` takes
// over. The cars come on with their rings showing, ready to be entered.
void gamemanager::level0_b() {
  show(entry(cutscene, 0), false);
  show(vehcanver, false);
  show(personcontrol, true);
  show(Driftscript, false);
  show(cutscenesound, true);
  show(gamesound, false);
  for (int c = 0; c < static_cast<int>(player.size()); ++c)
    if (auto* script = car(c) ? car(c)->get<gameplay>() : nullptr) show(script->EnteringRing, true);
  for (int c = 0; c <= 3; ++c) show(car(c), true);
}

// --- level 1: race ---

namespace {
// The cutscene shows another car in some blocks: the one hidden while it plays.
constexpr int race_hidden_car[] = {0, 0, 1, 1};
}  // namespace

void gamemanager::level1_a(int c) {
  // Car 0's cutscene sits in the level list and those of cars 1 to 3 in fields of their own; the
  // array brings them under one index. `level1_b` builds the same array, and the two must keep the
  // same order to hide what was shown.
  engine::GameObject* cutscenes[] = {entry(cutscene, 1), racecutscene2.get(), racecutscene3.get(), racecutscene4.get()};
  show(musicopenword, false);
  if (c != 0) show(Driftscript, false);
  show(gametime, false);
  show(entry(levels, 1), false);
  show(road1, false);
  show(cutscenesound, true);
  show(gamesound, false);
  show(soundracing, false);
  show(vehcamera, false);
  show(playbtn, false);
  // Not always the block's own car: block 2 hides car 1 and block 3 also hides car 1. The block's
  // own car is shown by `level1_d` in either case.
  show(car(race_hidden_car[c]), false);
  show(cutscenes[c], true);
}

// From cutscene to track: the level content, off during the cutscene, comes on together with the
// first camera shot of this car, which lasts 6 seconds.
void gamemanager::level1_b(int c) {
  engine::GameObject* cutscenes[] = {entry(cutscene, 1), racecutscene2.get(), racecutscene3.get(), racecutscene4.get()};
  const Obj* previews[] = {&camerrace, &camerrace1, &camerrace2, &camerrace3};
  show(cutscenes[c], false);
  show(entry(levels, 1), true);
  show(*previews[c], true);
}

// The second shot replaces the first within one step, so one of the two is on throughout. It lasts
// 13 seconds.
void gamemanager::level1_c(int c) {
  const Obj* previews[] = {&camerrace, &camerrace1, &camerrace2, &camerrace3};
  const Obj* second_shots[] = {&scene1dirft, &scene1dirft1, &scene1dirft2, &scene1dirft3};
  show(*previews[c], false);
  show(*second_shots[c], true);
}

void gamemanager::level1_d(int c) {
  const Obj* second_shots[] = {&scene1dirft, &scene1dirft1, &scene1dirft2, &scene1dirft3};
  show(*second_shots[c], false);
  // Opponent and player's car come on in the same step, with no wait between them, so neither gets
  // a head start.
  show(aicarracing, true);
  show(car(c), true);
  show(soundengine, true);
  if (c == 1) show(men, true);
  set_drag(car(c), 0.01f);
  place_at(car(c), positionlevel.get());
  show(cutscenesound, false);
  show(gamesound, false);
  // The race has its own sound, which is why `gamesound` stays off here, unlike after the drift
  // intro.
  show(soundracing, true);
  show(vehcamera, true);
  show(playbtn, true);
  show(exitbtn, false);
  car_camera_framing(c);
  show(arrowsp, false);
}

// --- level 2: driving, ends on the engine-start button ---

void gamemanager::level2_a(int c) {
  show(musicopenword, false);
  show(Driftscript, false);
  show(road1, false);
  show(cutscenesound, true);
  show(gamesound, false);
  show(vehcamera, false);
  show(drivingcutscenesound, true);
  show(drivingsoundgame, false);
  show(playbtn, false);
  show(car(c), false);
  show(entry(cutscene3, carrnum), true);
}

// Hands over to the engine-start button instead of to driving. The real car, its camera and
// `playbtn` stay hidden, while `camera1` and the `playerempty` object for the car number fill the
// picture.
void gamemanager::level2_b(int c) {
  show(entry(cutscene3, carrnum), false);
  show(vehcamera, false);
  show(entry(levels, 2), false);
  show(car(c), false);
  show(playbtn, false);
  show(camera1, true);
  show(startenger, true);
  show(letssound, true);
  show(cutscenesound, false);
  show(gamesound, false);
  show(entry(playerempty, carrnum), true);
  show(drivingcutscenesound, false);
  show(drivingsoundgame, true);
  show(arrowsp, false);
}

// --- level 3: pick-up and drop-off ---

void gamemanager::level3_a(int) {
  // The parameter is unused because the block has just matched `carrnum`, and no wait has passed,
  // so `chosen_car()` is car `c`.
  show(road4, false);
  show(exitbtn, false);
  show(vehcamera, false);
  show(level4, false);
  show(playbtn, false);
  show(chosen_car(), false);
  show(bulidern, false);
  show(mp4, true);
  show(musicopenword, false);
  show(pickscene, true);
}

void gamemanager::level3_b(int c) {
  show(pickscene, false);
  show(arrowsp, false);
  show(vehcamera, true);
  car_camera_framing(c);
  show(playbtn, true);
  show(car(c), true);
  set_max_speed(car(c), 60);
  show(cube1, false);
  show(cube2, false);
  // `level4` and `lvl4pos` belong to level 3. The car is moved here with its cap already set, and
  // gets its driving drag of 0.01 two steps later.
  place_at(car(c), lvl4pos.get());
  show(level4, true);
  set_drag(car(c), 0.01f);
  show(mp4, false);
  show(musicopenword, false);
  show(pickdrop, true);
}

// --- level 4: checkpoint run ---

void gamemanager::level4_a(int c) {
  show(exitbtn, false);
  show(playbtn, false);
  show(gametime, false);
  show(vehcamera, true);
  car_camera_framing(c);
  show(car(c), true);
  set_max_speed(car(c), 70);
  place_at(car(c), pos5.get());
  show(lvl5, true);
  // With no cutscene on this level, the car already stands visible on its marker. Drag 5 holds it
  // there for the 4 seconds that the panel is up, until `level4_b` lowers it.
  set_drag(chosen_car(), 5);
  show(pnlchkkk, true);
}

void gamemanager::level4_b(int) {
  show(pnlchkkk, false);
  show(arrowsp, false);
  show(gametime, true);
  set_drag(chosen_car(), 0.01f);
  show(playbtn, true);
  // Enabled in the same step that frees the car and shows the clock, so time and driving begin
  // together.
  enable_script<timesecond2>(lvl5, true);
  show(musicopenword, true);
}

// --- level 5: destruction ---

void gamemanager::level5_a(int c) {
  // The car is held at drag 5 from here until `level5_c`, 5 seconds later in all: 3 under the
  // panel and 2 on the marker.
  show(exitbtn, false);
  set_drag(car(c), 5);
  show(vehcamera, true);
  show(car(c), true);
  show(playbtn, false);
  show(pnldestructionstart, true);
}

// The car is moved and the level content switched on while the drag still holds it; the 2 seconds
// that follow let it stand on the new ground before it is released.
void gamemanager::level5_b(int c) {
  show(pnldestructionstart, false);
  car_camera_framing(c);
  set_max_speed(car(c), 60);
  place_at(car(c), pos6.get());
  show(lvl6, true);
  show(br1, true);
  show(br2, true);
}

void gamemanager::level5_c(int c) {
  show(playbtn, true);
  set_drag(car(c), 0.01f);
  show(arrowsp, false);
  show(musicopenword, true);
}

// --- level 6: narrow road ---

void gamemanager::level6_a(int c) {
  show(exitbtn, false);
  show(vehcamera, true);
  show(car(c), true);
  show(playbtn, false);
  show(Narrowpnlstart, true);
}

// Placement, release, countdown and clock share one step after the 3 second panel, so no part of
// the run is counted before the car stands on `pos7`.
void gamemanager::level6_b(int c) {
  show(Narrowpnlstart, false);
  car_camera_framing(c);
  set_max_speed(car(c), 60);
  place_at(car(c), pos7.get());
  show(lvl7, true);
  show(playbtn, true);
  set_drag(car(c), 0.01f);
  enable_script<timesecond2>(lvl7, true);
  show(gametime, true);
  show(arrowsp, false);
  show(musicopenword, true);
}

// --- level 7: police chase ---

namespace {
// The car hidden during the cutscene, by block number: blocks 0 and 2 hide their own car, blocks 1
// and 3 hide car 0.
constexpr int chase_hidden_car[] = {0, 0, 2, 0};
}  // namespace

// Drag 5 stays on through cutscene and panel, 21 seconds, until `level7_c` releases the car. The
// swap from `pnllracingg` to `pnllracingg1` lasts for the chase and is reversed by the exit
// sequences.
void gamemanager::level7_a(int c) {
  show(pickdrop2, false);
  show(pickdrop3, false);
  set_drag(car(c), 5);
  show(pnllracingg, false);
  show(pnllracingg1, true);
  show(assestpolice, true);
  show(road4, false);
  show(exitbtn, false);
  show(playbtn, false);
  show(vehcamera, false);
  show(car(chase_hidden_car[c]), false);
  show(musicopenword, false);
  show(gametime, false);
  show(entry(scenepolice, carrnum), true);
}

void gamemanager::level7_b(int c) {
  show(entry(scenepolice, carrnum), false);
  show(arrowsp, false);
  show(vehcamera, true);
  // Car 3 comes on with the chase itself, one step later.
  if (c != 3) show(car(c), true);
  // The camera and its framing are ready while the 3 second panel is up; the car is still held and
  // moves to its marker in `level7_c`.
  car_camera_framing(c);
  show(Poilicepnlstart, true);
}

void gamemanager::level7_c(int c) {
  const Obj* maps[] = {&mappolice, &mappolice1, &mappolice2, &mappolice3};
  if (c == 3) show(car(c), true);
  show(Poilicepnlstart, false);
  set_drag(car(c), 0.01f);
  show(playbtn, true);
  show(lvl8, true);
  place_at(car(c), pos8.get());
  // Both cars are put on fixed markers in this one step, so the chase opens with the same gap each
  // time, wherever either stood before. The police car is placed before it is shown.
  place_at(caraiipolice.get(), posai.get());
  set_max_speed(car(c), 80);
  show(gametime, true);
  enable_script<policetarget>(lvl8, true);
  show(assestpolice, false);
  // The order of `maps` must match the one in `switch_level_play`, which hides and shows the same
  // map by car number on pause and resume.
  show(*maps[c], true);
  show(caraiipolice, true);
  show(poliesound, true);
}
