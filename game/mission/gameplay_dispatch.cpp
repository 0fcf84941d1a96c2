// The car's zone and collision reactions: the tag table on entering a zone, the stop zones while
// staying and on leaving, the box count, the "vibra" and "fail" collisions, and the gate through
// which every mission ends.
#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/components/animation.h"
#include "engine/platform/platform.h"
#include "game/ads/ads_wrapper.h"
#include "game/frontend/main_menu.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_steps.h"
#include "vehicle/car.h"

using Quorvel::Advertisement::AdsWrapper;
using namespace mission_steps;

// Does nothing when the world has no platform.
void mission_steps::vibrate() {
  if (auto* p = engine::world().platform()) p->vibrate();
}

// --- the end-of-mission gate ---

void gameplay::end_of_mission(std::function<void(gameplay&)> work) {
  // A second finish zone or "fail" hit while an interstitial is pending is dropped, not queued.
  if (hasShown) return;
  // Set before the request, so that a continuation run at once still has the last word when it
  // clears the flag.
  hasShown = true;
  auto* ads = AdsWrapper::GetInstance();
  if (!ads) return;
  // Online the continuation runs two real seconds later; the car may be gone by then.
  engine::Ref<gameplay> self(this);
  ads->ShowInterstitial([self, work] {
    gameplay* g = self.get();
    if (!g) return;
    // The flag is cleared after `work`, so the gate stays shut while the ending is being set up.
    work(*g);
    g->hasShown = false;
    if (auto* a = AdsWrapper::GetInstance()) a->HideSmallBannerTopRight();
    if (auto* a = AdsWrapper::GetInstance()) a->ShowMediumBannerBottomLeft();
  });
}

namespace {

void play_button_off() { dir(&gamemanager::playbtn, false); }

// Takes a reference because the continuation may run after the zone is gone; an empty one is
// skipped.
void destroy_zone(const engine::Ref<engine::GameObject>& zone) {
  if (engine::GameObject* z = zone.get()) engine::world().destroy(z);
}

}  // namespace

// --- entering a zone ---

void gameplay::on_trigger_enter(engine::GameObject& zone) {
  // The tests are separate ifs, but a zone has one tag, so at most one branch applies.
  const std::string_view tag = zone.tag();
  engine::Ref<engine::GameObject> zone_ref(&zone);
  gamemanager* d = director();

  if (tag == "cup") {
    if (Sounds) Sounds->play();
    engine::world().destroy(&zone);
  }
  if (tag == "finish") {
    // The closure holds a reference to the zone and gets the script as `g`, so it keeps no raw
    // pointer across the interstitial.
    end_of_mission([zone_ref](gameplay& g) {
      play_button_off();
      destroy_zone(zone_ref);
      g.start(g.finshcll());
    });
  }
  if (tag == "finish1") {
    end_of_mission([](gameplay& g) {
      // Levelno is read when the continuation runs, not when the zone is entered. This branch
      // hides the finish point but does not destroy the zone, unlike the other finish tags.
      show(entry(g.finishpoint, MainMenu::Levelno), false);
      play_button_off();
      g.start(g.finish1cll());
    });
  }
  if (tag == "finish2") {
    end_of_mission([zone_ref](gameplay& g) {
      show(entry(g.finishpoint, MainMenu::Levelno), false);
      play_button_off();
      destroy_zone(zone_ref);
      g.start(g.finish2());
    });
  }
  if (tag == "finish3") {
    end_of_mission([zone_ref](gameplay& g) {
      show(entry(g.finishpoint, MainMenu::Levelno), false);
      play_button_off();
      destroy_zone(zone_ref);
      g.start(g.finish3());
    });
  }
  if (tag == "finish4") {
    end_of_mission([zone_ref](gameplay& g) {
      show(g.finishpoint4, false);
      play_button_off();
      destroy_zone(zone_ref);
      g.start(g.finish4());
    });
  }
  if (tag == "finish5") {
    end_of_mission([zone_ref](gameplay& g) {
      show(g.finishpoint5, false);
      play_button_off();
      destroy_zone(zone_ref);
      g.start(g.finish5cll());
    });
  }
  if (tag == "cargo") {
    // Both the object and its Animation component may be absent; the cargo prop is hidden either
    // way.
    if (auto* anim = animdown ? animdown->get<engine::Animation>() : nullptr) anim->set_enabled(true);
    show(cubepak, false);
  }
  if (tag == "cubetarget" && d) show(d->acceptbtn, true);
  if (tag == "cubetarget1" && d) show(d->acceptbtn1, true);
  if (tag == "cubechgyellowplayer" && d) show(d->acceptbtnyellow, true);
  if (tag == "cubedirection") show(directionlight, false);
  if (tag == "cubedirection1") show(directionlight, true);
  if (tag == "cuberacing") {
    if (d) show(d->acceptracing, true);
    // Takes the accept button away again after two seconds.
    start(cuberacingcll());
  }
  if (tag == "cubedriving" && d) show(d->acceptdriving, true);
  if (tag == "cuberacerawarded") {
    show(pnlracing, true);
    if (d) show(d->acceptracing, false);
    start(cuberacerawardedcll());
  }
  if (tag == "cubedirftrawarded") show(pnldirft, true);
  if (tag == "cubedrirawarded") show(pnldriving, true);
  if (tag == "cubepick") show(pnlpick, true);
  if (tag == "cubedistruction") show(pnldestrstion, true);
  if (tag == "cubepick11") {
    // The high drag holds the car while it is placed and the screen is black; cubepick11 lowers it
    // to 0.01 after two seconds so the car can drive on.
    set_drag(chosen_car(), 5);
    if (d) show(d->cubep1, false);
    move_to(chosen_car(), pospicklvl);
    start(cubepick11());
  }
  if (tag == "chkpoint") show(chk, true);
  if (tag == "cubepolice") show(policepnl, true);
  // Blue and red boxes share one count and differ in the bar they fill and in the outcome if they
  // come ninth.
  if (tag == "bluebox") box_count(zone, healthfill.get(), true);
  if (tag == "redbox") box_count(zone, healthfill1.get(), false);
  if (tag == "narrow") show(norrowpnl, true);
}

// --- the box count of the destruction mission ---

void gameplay::box_count(engine::GameObject& box, engine::Image* bar, bool blue) {
  // The count is of boxes: driving back into a box already hit does not count it again.
  if (std::find(counted_boxes_.begin(), counted_boxes_.end(), box.id()) != counted_boxes_.end()) return;
  counted_boxes_.push_back(box.id());
  // Stops at the largest int instead of overflowing.
  if (failcount < std::numeric_limits<int>::max()) ++failcount;
  if (failcount > 9) return;  // past the ninth box nothing changes
  // The bar of the box just hit shows the joint count: three blue boxes and then a red one leave
  // blue at 0.3 and set red to 0.4. The ninth box jumps to full, not 0.9.
  if (bar) bar->fill_amount = failcount == 9 ? 1.0f : static_cast<float>(failcount) / 10.0f;
  if (failcount != 9) return;
  set_drag(chosen_car(), 10);
  dir(&gamemanager::lvl6, false);
  dir(&gamemanager::playbtn, false);
  // The colour of the ninth box alone decides: eight red boxes and a blue one still win.
  if (blue) {
    show(entry(neweffect, gamemanager::carrnum), true);
    dir(&gamemanager::br1, false);
    dir(&gamemanager::br2, false);
    start(blueboxcll());
  } else {
    show(failpnl, true);
    dir(&gamemanager::br1, false);
    dir(&gamemanager::br2, false);
    show(pickdrop, false);
    // A loss opens the narrow road marker as well, here at once; after a win blueboxcll does it
    // three seconds later.
    show(cubennarroww, true);
  }
}

// --- stop zones ---

void gameplay::on_trigger_stay(engine::GameObject& zone) {
  const std::string_view tag = zone.tag();
  if (tag != "stop" && tag != "stop1" && tag != "stop2") return;
  // Remembered before a rule sequence starts, because those sequences act on this zone.
  DESTORY = &zone;
  show(stopimge, true);
  // Measures the car that carries this script, not chosen_car().
  auto* driving = object().get<vehicle::Car>();
  // The prompt is already up at this point; a speed of exactly 1 counts as stopped.
  if (!driving || driving->speed() > 1) return;
  if (tag == "stop") start("Stopplzcall");
  if (tag == "stop1") start("Stoplzcall11");
  if (tag == "stop2") start("Stoplzcall2");
}

void gameplay::on_trigger_leave(engine::GameObject& zone) {
  const std::string_view tag = zone.tag();
  // Leaving "stop2" has no effect, so that zone cannot report a broken rule here.
  if (tag != "stop" && tag != "stop1") return;
  vibrate();
  show(stopimge, false);
  show(breakrule, true);
  // No speed is checked on leaving: driving out of either zone shows the broken-rule panel and
  // starts this sequence.
  start("crosscall");
}

// --- collisions ---

void gameplay::on_collision_enter(engine::GameObject& other) {
  if (other.tag() == "vibra") vibrate();
  // Failure shares the gate with the finish zones, so whichever comes first blocks the other until
  // its continuation has run.
  if (other.tag() == "fail") end_of_mission([](gameplay& g) { g.start(g.failcllll()); });
}
