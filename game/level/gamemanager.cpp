/*
 * Runs the opening of a gameplay scene and the change to driving. on_start() publishes the
 * director, spawns the city, places the chosen car and begins the cutscene; the start button later
 * runs startbtncall(), which hooks up the car, waits, then swaps the opening's objects for the
 * driving ones. The static `carrnum` ties the steps together, selecting the start place, the
 * camera and the framing. Work that lasts beyond a frame is a sequence, so the button handler that
 * starts it returns at once.
 */
#include "game/level/gamemanager.h"

#include "engine/bodies/rigidbody.h"
#include "engine/components/animation.h"
#include "game/ads/ads_wrapper.h"
#include "game/core/stored_keys.h"
#include "game/frontend/main_menu.h"
#include "game/level/gamemanager_steps.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"
#include "vehicle/vehicle_settings.h"

using Quorvel::Advertisement::AdsWrapper;
using namespace director_steps;

// --- shared steps ---

void gamemanager::place_at(engine::GameObject* target, engine::GameObject* marker) {
  // If either object is null the target stays where it is, so callers can pass list entries and
  // references without checking them first.
  if (!target || !marker) return;
  target->set_position(marker->position());
  target->set_rotation(marker->rotation());
}

// Enables the chosen car's Car component, parks the others and points the camera rig at it. Only
// components are switched here; the car object itself is shown later by engine_start_after(). With
// no chosen car the rig's target becomes null.
void gamemanager::car_hookup() {
  engine::GameObject* chosen = chosen_car();
  vehicle::Car* driving = chosen ? chosen->get<vehicle::Car>() : nullptr;
  if (driving) driving->set_enabled(true);
  park_other_cars(carrnum);
  if (auto* rig = vehcamera ? vehcamera->get<vehicle::CarCamera>() : nullptr) rig->target = driving;
  vehicle::settings().behaviour_preset = 0;
  vehicle::settings().behaviour_override = false;
}

void gamemanager::car_camera_framing(int car) {
  // Third-person distance and height by car number.
  static constexpr float distance[] = {8.08f, 6.5f, 6.5f, 6.39f};
  static constexpr float height[] = {1.6f, 1.6f, 1.6f, 1.0f};
  // Both tables have four entries, so any other number leaves the framing unchanged.
  if (car < 0 || car > 3) return;
  vehicle::frame_active_camera(engine::world(), distance[car], height[car]);
}

void gamemanager::set_drag(engine::GameObject* car, float drag) {
  if (auto* body = car ? car->get<engine::Rigidbody>() : nullptr) body->set_drag(drag);
}

void gamemanager::set_max_speed(engine::GameObject* car, float kmh) {
  if (auto* driving = car ? car->get<vehicle::Car>() : nullptr) driving->maxspeed = kmh;
}

engine::GameObject* gamemanager::car(int c) const { return entry(player, c); }

// Disables the Car component of every listed car but `taken`, leaving the objects visible. A
// number outside the list, such as -1, parks them all.
void gamemanager::park_other_cars(int taken) const {
  for (int c = 0; c < static_cast<int>(player.size()); ++c)
    if (auto* driving = c != taken && car(c) ? car(c)->get<vehicle::Car>() : nullptr) driving->set_enabled(false);
}

// --- scene start ---

void gamemanager::on_start() {
  // DirectorButtons reaches the director through this, so presses have no effect until it is set.
  inst = this;
  // The scale belongs to the world and not to this director, so it is set here rather than assumed
  // to be 1.
  engine::world().time().scale = 1.0;
  // The scene keeps the city as a switched-off template; the copy is the one that plays.
  if (engine::GameObject* tmpl = city.get())
    engine::world().spawn(*tmpl, tmpl->position(), tmpl->rotation())->set_active(true);
  // This is the car's place for the opening only; engine_start_after() moves it to `posdriving`.
  place_at(chosen_car(), entry(allplayerpos, carrnum));
  start(cutscenecll());
  // Hiding has to come first, or it would take away the two banners requested next.
  if (auto* ads = AdsWrapper::GetInstance()) ads->HideAllBanners();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopLeft();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopRight();
}

// --- in-level controls ---

void gamemanager::startbtn() { start("startbtncall"); }

engine::Sequence gamemanager::startbtncall() {
  car_hookup();
  // Exactly the steps for `carrnum` run; a number outside 0..3 gets the hook-up above and nothing
  // more.
  for (int c = 0; c <= 3; ++c) {
    if (carrnum != c) continue;
    engine_start_before(c);
    // `engersound` is switched on before this wait and off after it, so the wait sets how long it
    // is heard. `c` is kept across it, so both halves act on the same car.
    co_await engine::wait_seconds(1.5);
    engine_start_after(c);
  }
}

void gamemanager::engine_start_before(int c) {
  show(musicopenword, false);
  // For c = 2 this hides cars 0 and 1 and leaves car 3 as it is.
  for (int below = 0; below < c; ++below) show(car(below), false);
  if (auto* anim = animup ? animup->get<engine::Animation>() : nullptr) anim->set_enabled(true);
  show(startenger, false);
  show(engersound, true);
}

// Second half of the start: brings in the car, its camera and the driving objects, and puts away
// what belonged to the opening.
void gamemanager::engine_start_after(int c) {
  engine::GameObject* the_car = car(c);
  show(the_car, true);
  set_max_speed(the_car, 60);
  show(soundengine, true);
  if (c == 1) show(men, true);
  show(camera1, false);
  show(vehcamera, true);
  // Follows the switch to `vehcamera` because the framing is applied to the active camera.
  car_camera_framing(c);
  set_drag(the_car, 0.01f);
  place_at(the_car, posdriving.get());
  // Off before on: should this entry be the same object as `level3`, it still ends up shown.
  show(entry(levels, MainMenu::Levelno), false);
  show(level3, true);
  show(road1, true);
  show(road2, true);
  show(road33, false);
  show(playbtn, true);
  show(exitbtn, false);
  show(cutscenesound, false);
  show(gamesound, false);
  show(drivingsoundgame, true);
  show(entry(playerempty, carrnum), false);
  show(engersound, false);
  show(letssound, false);
  show(arrowsp, false);
}

// The shared settings carry the mode for this run, and the stored number records the choice: 0
// here, 1 in Buttonctrl1(). The two have to be kept in step.
void gamemanager::Streeingctrl1() {
  vehicle::settings().input_mode = vehicle::InputMode::steering_wheel;
  stored::Control.set(0);
}

void gamemanager::Buttonctrl1() {
  vehicle::settings().input_mode = vehicle::InputMode::touch_buttons;
  stored::Control.set(1);
}

namespace {
// `c` is not checked, so callers must keep it within 0..3, as the loops in cam() and cam1() do.
// The reference stays valid after the local array is gone because it refers to a member of `g`.
const gamemanager::Obj& extra_camera(const gamemanager& g, int c) {
  const gamemanager::Obj* cameras[] = {&g.cameraa11, &g.camera22, &g.camera33, &g.camera44};
  return *cameras[c];
}
}  // namespace

// Switches on the extra camera that belongs to the current car; cam1() switches the same one off.
// With `carrnum` outside 0..3 neither does anything.
void gamemanager::cam() {
  for (int c = 0; c <= 3; ++c)
    if (carrnum == c) show(extra_camera(*this, c), true);
}

void gamemanager::cam1() {
  for (int c = 0; c <= 3; ++c)
    if (carrnum == c) show(extra_camera(*this, c), false);
}

namespace {
const engine::Registration<gamemanager> gamemanager_type("gamemanager", [](auto& t) {
  t.published("inst", &gamemanager::inst);
  t.static_field("carrnum", &gamemanager::carrnum);
  register_fields(t);
  t.handler("startbtn", &gamemanager::startbtn);
  t.handler("Streeingctrl1", &gamemanager::Streeingctrl1);
  t.handler("Buttonctrl1", &gamemanager::Buttonctrl1);
  t.handler("cam", &gamemanager::cam);
  t.handler("cam1", &gamemanager::cam1);
  t.handler("pause", &gamemanager::pause);
  t.handler("resume", &gamemanager::resume);
  t.handler("Home", &gamemanager::Home);
  t.handler("restart", &gamemanager::restart);
  t.handler("next", &gamemanager::next);
  t.handler("next1", &gamemanager::next1);
  t.handler("gotohome", &gamemanager::gotohome);
  t.handler("exitbtngame", &gamemanager::exitbtngame);
  t.handler("btnracingaccepy", &gamemanager::btnracingaccepy);
  t.handler("btndriving", &gamemanager::btndriving);
  t.handler("pickbtn", &gamemanager::pickbtn);
  t.handler("ckkcll", &gamemanager::ckkcll);
  t.handler("btndistruction", &gamemanager::btndistruction);
  t.handler("btnnarrow", &gamemanager::btnnarrow);
  t.handler("btnnplice", &gamemanager::btnnplice);
  t.handler("ignorepick", &gamemanager::ignorepick);
  t.handler("ignoredriving", &gamemanager::ignoredriving);
  t.handler("dirftpp", &gamemanager::dirftpp);
  t.handler("destructionnnn", &gamemanager::destructionnnn);
  t.handler("narroewww", &gamemanager::narroewww);
  t.handler("chkkkp", &gamemanager::chkkkp);
  t.handler("policeeeee", &gamemanager::policeeeee);
  t.handler("btnaccept", &gamemanager::btnaccept);
  t.handler("btnaccept1", &gamemanager::btnaccept1);
  t.handler("btnacceptyellow1", &gamemanager::btnacceptyellow1);
  // Sequences are registered by name so that start() can find them from a string, as startbtn()
  // does with "startbtncall"; a name changed here must change there too.
  t.sequence("btndrivingcll", &gamemanager::btndrivingcll);
  t.sequence("cubetargetcll", &gamemanager::cubetargetcll);
  t.sequence("cutscenecll", &gamemanager::cutscenecll);
  t.sequence("startbtncall", &gamemanager::startbtncall);
  t.sequence("Pausecll", &gamemanager::Pausecll);
  t.sequence("Homecll", &gamemanager::Homecll);
  t.sequence("restartcll", &gamemanager::restartcll);
  t.sequence("nextcall", &gamemanager::nextcall);
  t.sequence("nextcall1", &gamemanager::nextcall1);
  t.sequence("gotohomecll", &gamemanager::gotohomecll);
});
}  // namespace
