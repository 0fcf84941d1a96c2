// Pause, restart and the level exits. Every button asks the ad facade for an interstitial first
// and does its work in the continuation; without a facade it does nothing past its immediate
// effect. Pausing never touches the time scale: it mutes, brakes the chosen car and switches the
// level's opponent and countdowns off.
#include "engine/bodies/rigidbody.h"
#include "game/ads/ads_wrapper.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager.h"
#include "game/level/gamemanager_steps.h"
#include "game/mission/countdowns.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/vehicle_settings.h"

using Quorvel::Advertisement::AdsWrapper;
using namespace director_steps;

namespace {

// Panels go with the medium banner at the bottom left, play with the small one at the top right.
// The facade is fetched and tested before each call, so its absence skips the call.
void banners_to_panel() {
  if (auto* ads = AdsWrapper::GetInstance()) ads->HideSmallBannerTopRight();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowMediumBannerBottomLeft();
}

// The counterpart of `banners_to_panel`, run by the buttons that leave a panel. They call it after
// starting their sequence, whose scene load or later steps come after a wait.
void banners_to_play() {
  if (auto* ads = AdsWrapper::GetInstance()) ads->HideMediumBannerBottomLeft();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopRight();
}

// Undoes the drift mission's preset 1 and override. The exit sequences call it without asking
// which mission was played; for one that never changed the preset it has no effect.
void driving_preset_back() {
  vehicle::settings().behaviour_preset = 0;
  vehicle::settings().behaviour_override = false;
}

void set_kinematic(engine::GameObject* car, bool on) {
  if (auto* body = car ? car->get<engine::Rigidbody>() : nullptr) body->set_kinematic(on);
}

void enable_driving(engine::GameObject* car, bool on) {
  if (auto* driving = car ? car->get<vehicle::Car>() : nullptr) driving->set_enabled(on);
}

// The car script's objects, reached through the script that started last.
gameplay* car_script() { return gameplay::instances.get(); }

}  // namespace

// --- the buttons ---

void gamemanager::pause() {
  // Muted before the interstitial is requested, so the game is silent while it shows. The volume
  // stays at 0 until `resume` or one of the exit sequences writes 1.
  engine::world().master_volume = 0;
  after_interstitial(this, [](gamemanager& g) {
    g.start(g.Pausecll());
    banners_to_panel();
  });
}

// Sound and panel change immediately, but the drag and the level's opponent and countdown wait for
// the continuation. The car therefore stays held, and the clock stopped, until the interstitial is
// over.
void gamemanager::resume() {
  engine::world().master_volume = 1;
  show(Pausepnl, false);
  after_interstitial(this, [](gamemanager& g) {
    set_drag(g.chosen_car(), 0.01f);
    g.level_restart();
    banners_to_play();
  });
}

void gamemanager::Home() {
  after_interstitial(this, [](gamemanager& g) {
    g.start(g.Homecll());
    banners_to_play();
  });
}

void gamemanager::restart() {
  after_interstitial(this, [](gamemanager& g) {
    g.start(g.restartcll());
    banners_to_play();
  });
}

// Leads back to free roam at `pospp`. `next1` uses the marker `posppf` instead and also hides
// `failpnl` and the current level's content.
void gamemanager::next() {
  after_interstitial(this, [](gamemanager& g) {
    g.start("nextcall");
    banners_to_play();
  });
}

void gamemanager::next1() {
  after_interstitial(this, [](gamemanager& g) {
    g.start("nextcall1");
    banners_to_play();
  });
}

void gamemanager::gotohome() {
  after_interstitial(this, [](gamemanager& g) {
    g.start("gotohomecll");
    banners_to_play();
  });
}

// Leaves the car where it stands and puts the player on foot beside it. Drag 50, ten times the
// value used for pausing, holds the parked car, and its driving component goes off so that it no
// longer takes the player's input.
void gamemanager::exitbtngame() {
  after_interstitial(this, [](gamemanager& g) {
    engine::GameObject* chosen = g.chosen_car();
    if (auto* script = chosen ? chosen->get<gameplay>() : nullptr) show(script->EnteringRing, true);
    set_drag(chosen, 50);
    // The exit spots come from the script that started last, not from the chosen car's own, and
    // are picked by car number. The walker is moved before it is shown; without a script it keeps
    // its former place.
    if (gameplay* cars = car_script()) place_at(g.controllon.get(), entry(cars->PlayerExitPos, carrnum));
    show(g.personcontrol, true);
    show(g.vehcamera, false);
    show(g.vehcanver, false);
    show(chosen, true);
    if (auto* canvas = g.canvas1.get()) canvas->set_enabled(true);
    show(g.controllon, true);
    enable_driving(chosen, false);
  });
}

// --- level stop and restart, by level number in ascending order ---

void gamemanager::level_stop() { switch_level_play(false); }
// Stop and restart share one body, so whatever pause switches off is exactly what resume switches
// on. Add new level content there and not in one of the two.
void gamemanager::level_restart() { switch_level_play(true); }

// What pause stops and resume starts again: the level's opponent, countdown and its display.
void gamemanager::switch_level_play(bool on) {
  // Levels 0, 2, 3 and 5 have nothing to switch. The object names run one ahead of the level
  // number: level 4 uses `lvl5`, level 6 `lvl7` and level 7 `lvl8`.
  if (MainMenu::Levelno == 1) show(aicarracing, on);
  if (MainMenu::Levelno == 4) {
    enable_script<timesecond2>(lvl5, on);
    show(gametime, on);
  }
  if (MainMenu::Levelno == 6) {
    enable_script<timesecond2>(lvl7, on);
    show(gametime, on);
  }
  if (MainMenu::Levelno == 7) {
    const Obj* maps[] = {&mappolice, &mappolice1, &mappolice2, &mappolice3};
    // One map belongs to each car, so with `carrnum` 2 just `mappolice2` changes and the other
    // three stay as they are.
    for (int c = 0; c <= 3; ++c)
      if (carrnum == c) show(*maps[c], on);
    show(caraiipolice, on);
    enable_script<policetarget>(lvl8, on);
    show(gametime, on);
  }
}

// Needs no level check, since disabling a countdown that isn't running changes nothing. It leaves
// the `gametime` display alone.
void gamemanager::disable_countdowns() {
  enable_script<policetarget>(lvl8, false);
  enable_script<timesecond2>(lvl7, false);
  enable_script<timesecond2>(lvl5, false);
}

// --- the timed sequences ---

engine::Sequence gamemanager::Pausecll() {
  // The panel and the braking come first; the opponent and countdown run on for another 0.3
  // seconds before `level_stop` halts them.
  show(Pausepnl, true);
  set_drag(chosen_car(), 5);
  co_await engine::wait_seconds(0.3);
  level_stop();
}

engine::Sequence gamemanager::Homecll() {
  co_await engine::wait_seconds(0.5);
  engine::load_scene("Mainmenu");
}

// `Levelno` and `carrnum` are statics and survive the scene load, so the same level begins again
// with the same car. The volume is raised here because `pause` left it at 0.
engine::Sequence gamemanager::restartcll() {
  co_await engine::wait_seconds(0.1);
  engine::world().master_volume = 1;
  engine::load_scene("Gameplay");
}

engine::Sequence gamemanager::nextcall() {
  gameplay* cars = car_script();
  if (cars) show(cars->finishsound, false);
  engine::world().master_volume = 1;
  driving_preset_back();
  if (cars) {
    show(cars->compnl, false);
    show(cars->compnl1, false);
    show(entry(cars->neweffect, carrnum), false);
  }
  show(Driftscript, false);
  show(totalscrose1, false);
  show(playbtn, true);
  show(chosen_car(), true);
  // Lifts the caps the intros set: 60 on levels 3, 5 and 6, 70 on level 4 and 80 on level 7.
  set_max_speed(chosen_car(), 90);
  place_at(chosen_car(), pospp.get());
  set_drag(chosen_car(), 5);
  set_kinematic(chosen_car(), false);
  set_drag(chosen_car(), 0.01f);
  show(vehcamera, true);
  show(cubefin, true);
  show(cubedriving1, true);
  show(cubedrriving2, true);
  show(cubetag, true);
  show(cutscenesound, false);
  // The car is already placed and drivable before this wait; what follows concerns music,
  // countdowns, panels, light and framing.
  co_await engine::wait_seconds(0.5);
  show(musicopenword, true);
  disable_countdowns();
  show(lvldirft1, false);
  show(arrowsp, false);
  show(pnllracingg, true);
  show(pnllracingg1, false);
  show(directionlight3, true);
  car_camera_framing(carrnum);
}

engine::Sequence gamemanager::nextcall1() {
  if (gameplay* cars = car_script()) show(cars->finishsound, false);
  co_await engine::wait_seconds(0.5);
  engine::world().master_volume = 1;
  show(chosen_car(), true);
  set_max_speed(chosen_car(), 90);
  show(Driftscript, false);
  driving_preset_back();
  show(level2, false);
  show(entry(levels, MainMenu::Levelno), false);
  show(level3, false);
  show(failpnl, false);
  // The car script is looked up again after the wait and not carried across it.
  if (gameplay* cars = car_script()) {
    show(cars->compnl, false);
    show(cars->compnl1, false);
  }
  set_drag(chosen_car(), 5);
  set_kinematic(chosen_car(), false);
  place_at(chosen_car(), posppf.get());
  show(vehcamera, true);
  // Drag 5 holds the car for a second on its new spot before 0.01 releases it, whereas `nextcall`
  // releases it in the same step.
  co_await engine::wait_seconds(1);
  set_drag(chosen_car(), 0.01f);
  show(playbtn, true);
  show(cubefin, true);
  show(cubedriving1, true);
  show(cubedrriving2, true);
  show(cubetag, true);
  if (gameplay* cars = car_script()) show(cars->finishsound, false);
  show(cutscenesound, false);
  show(musicopenword, true);
  show(arrowsp, false);
  show(pnllracingg, true);
  show(pnllracingg1, false);
  show(lvldirft1, false);
  disable_countdowns();
  show(directionlight3, true);
  show(totalscrose1, false);
  car_camera_framing(carrnum);
}

engine::Sequence gamemanager::gotohomecll() {
  // On foot the player may walk to another car, so the ring comes back on each car that has a
  // `gameplay` script, not just on the chosen one.
  for (int c = 0; c < static_cast<int>(player.size()); ++c)
    if (auto* script = car(c) ? car(c)->get<gameplay>() : nullptr) show(script->EnteringRing, true);
  if (gameplay* cars = car_script()) show(cars->finishsound, false);
  co_await engine::wait_seconds(0.5);
  engine::world().master_volume = 1;
  driving_preset_back();
  show(failpnl, false);
  if (gameplay* cars = car_script()) {
    show(cars->compnl, false);
    show(cars->compnl1, false);
  }
  show(level2, false);
  show(entry(levels, MainMenu::Levelno), false);
  show(level3, false);
  if (gameplay* cars = car_script()) show(entry(cars->neweffect, carrnum), false);
  show(p1, false);
  show(p2, false);
  // Read after the wait, so the car chosen at this moment is the one parked. No wait follows, and
  // the pointer serves for the rest of the sequence.
  engine::GameObject* chosen = chosen_car();
  place_at(chosen, entry(allplayerpos1, carrnum));
  show(f0, true);
  show(f1, true);
  show(f2, true);
  show(f3, true);
  show(vehcanver, false);
  show(vehcamera, false);
  show(personcontrol, true);
  show(controllon, true);
  if (auto* canvas = canvas1.get()) canvas->set_enabled(true);
  place_at(chc.get(), poo.get());
  enable_driving(chosen, false);
  set_kinematic(chosen, false);
  if (auto* script = chosen ? chosen->get<gameplay>() : nullptr) show(script->EnteringRing, true);
  set_drag(chosen, 50);
  // Car 0 always waits on its own spot, whichever car the player drove.
  show(car(0), true);
  // This must follow the placement of the chosen car. With `carrnum` 0 the car goes to
  // `allplayerpos1[0]` and then here, so `redcar` wins; with `carrnum` 2, car 2 keeps
  // `allplayerpos1[2]` and car 0 alone moves here.
  place_at(car(0), redcar.get());
  show(Driftscript, false);
  show(exitbtn, true);
  show(cubefin, true);
  show(cubedriving1, true);
  show(cubedrriving2, true);
  show(cubetag, true);
  if (gameplay* cars = car_script()) show(cars->finishsound, false);
  show(cutscenesound, false);
  show(musicopenword, true);
  show(arrowsp, false);
  show(pnllracingg, true);
  show(pnllracingg1, false);
  show(lvldirft1, false);
  disable_countdowns();
  show(pickdrop2, false);
  show(pickdrop3, false);
  show(directionlight3, true);
  show(totalscrose1, false);
  // Overrides the two hides above: after the chase, whose intro switched them off, `pickdrop2` and
  // `pickdrop3` return, while after other levels they stay hidden.
  if (MainMenu::Levelno == 7) {
    if (gameplay* cars = car_script()) show(cars->pickdrop, true);
    show(pickdrop2, true);
    show(pickdrop3, true);
  }
}
