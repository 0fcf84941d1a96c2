#include "game/frontend/rate_us_handler.h"

#include "engine/platform/platform.h"

namespace Quorvel::Advertisement {

namespace {

// Puts the master volume back however the sound sequence ends, also when the panel is closed
// while the thanks still plays (its sequences end then), so the game is never left at half.
struct VolumeRestore {
  engine::World* world;
  double volume;
  ~VolumeRestore() {
    if (world && engine::World::current() == world) world->master_volume = volume;
  }
};

// Hides the thanks object however its hide timer ends: on time, or early when the panel closes
// (the timer ends with it). Left showing, it would refuse the next showing and its sound.
struct HideOnExit {
  engine::World* world;
  engine::Ref<engine::GameObject> thanks;
  ~HideOnExit() {
    if (!world || engine::World::current() != world) return;
    if (auto* o = thanks.get()) o->set_active(false);
  }
};

}  // namespace

RateUsHandler::Numbers RateUsHandler::numbers() const {
  Numbers n;
  if (auto* v = values.get()) {
    n.glowChildIndex = v->glowChildIndex;
    n.thanksDialogeDisableDelay = v->thanksDialogeDisableDelay;
    n.showThanksAt = v->atStarToShowThanksDialogueAndLink.x;
    n.openLinkAt = v->atStarToShowThanksDialogueAndLink.y;
    n.afterFocusDelay = v->afterFocusDelay;
  }
  return n;
}

void RateUsHandler::on_start() {
  if (buttons.empty()) return;
  rateusStarGlows.assign(buttons.size(), engine::Ref<engine::GameObject>{});
  glows_built_ = true;
  int glow = numbers().glowChildIndex;
  engine::Ref<RateUsHandler> self(this);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    engine::Button* b = buttons[i].get();
    if (!b) continue;
    int star = static_cast<int>(i);
    b->onClick.add_listener([self, star] {
      if (auto* h = self.get()) h->RateUsStarButton(star);
    });
    const auto& kids = b->object().children();
    if (glow >= 0 && kids.size() > static_cast<std::size_t>(glow)) rateusStarGlows[i] = kids[static_cast<std::size_t>(glow)];
  }
}

void RateUsHandler::RateUsStarButton(int index) {
  if (!glows_built_) return;
  for (auto& g : rateusStarGlows)
    if (auto* o = g.get()) o->set_active(false);
  int last = static_cast<int>(rateusStarGlows.size()) - 1;
  for (int i = index < last ? index : last; i >= 0; --i)
    if (auto* o = rateusStarGlows[static_cast<std::size_t>(i)].get()) o->set_active(true);

  Numbers n = numbers();
  if (static_cast<float>(index) < n.showThanksAt) return;
  show_thanks(rateusThanksObj, n.thanksDialogeDisableDelay);
  if (static_cast<float>(index) < n.openLinkAt) return;
  hasOpened = true;
  OpenURL();
}

void RateUsHandler::OpenURL() {
  // The platform opens only http and https addresses.
  if (auto* p = engine::world().platform()) p->open_url(link);
}

void RateUsHandler::show_thanks(engine::Ref<engine::GameObject> thanks, float delay) {
  engine::GameObject* obj = thanks.get();
  // Already showing: the sound and the timer run once.
  if (!obj || obj->active_self() || !thanksAudio) return;
  // A timer left from an earlier showing (ended early by a focus loss) must not cut this one short;
  // stopped before the object shows, since a stopped timer hides it.
  if (hide_timer_) stop(hide_timer_);
  hide_timer_ = {};
  start(thanks_sound());
  obj->set_active(true);
  if (obj->active_in_hierarchy()) hide_timer_ = start(hide_later(thanks, delay));
}

engine::Sequence RateUsHandler::thanks_sound() {
  engine::World& w = engine::world();
  VolumeRestore restore{&w, w.master_volume};
  w.master_volume = restore.volume * 0.5;
  if (auto* a = thanksAudio.get()) a->play();
  while (true) {
    co_await engine::next_frame();
    auto* a = thanksAudio.get();
    if (!a || !a->is_playing()) break;
  }
}

engine::Sequence RateUsHandler::hide_later(engine::Ref<engine::GameObject> thanks, float delay) {
  HideOnExit hide{&engine::world(), thanks};
  co_await engine::wait_seconds(delay);
}

engine::Sequence RateUsHandler::thanks_after_focus() {
  Numbers n = numbers();
  co_await engine::wait_seconds(n.afterFocusDelay);
  show_thanks(rateusThanksObj, numbers().thanksDialogeDisableDelay);
}

void RateUsHandler::on_focus(bool has_focus) {
  if (!hasOpened) return;
  if (!has_focus) {
    if (auto* o = rateusThanksObj.get()) o->set_active(false);
    if (auto* a = thanksAudio.get()) a->stop();
  } else {
    start(thanks_after_focus());
    hasOpened = false;
  }
}

namespace {

const engine::Registration<ButtonMagicNumbers> magic_numbers_type("ButtonMagicNumbers", [](auto& t) {
  t.field("glowChildIndex", &ButtonMagicNumbers::glowChildIndex);
  t.field("thanksDialogeDisableDelay", &ButtonMagicNumbers::thanksDialogeDisableDelay);
  t.field("atStarToShowThanksDialogueAndLink", &ButtonMagicNumbers::atStarToShowThanksDialogueAndLink);
  t.field("afterFocusDelay", &ButtonMagicNumbers::afterFocusDelay);
});

const engine::Registration<RateUsHandler> rate_us_type("RateUsHandler", [](auto& t) {
  t.field("link", &RateUsHandler::link);
  t.field("buttons", &RateUsHandler::buttons);
  t.field("rateusThanksObj", &RateUsHandler::rateusThanksObj);
  t.field("thanksAudio", &RateUsHandler::thanksAudio);
  t.field("values", &RateUsHandler::values);
  t.field("rateusStarGlows", &RateUsHandler::rateusStarGlows);
  t.field("hasOpened", &RateUsHandler::hasOpened);
  t.handler("RateUsStarButton", &RateUsHandler::RateUsStarButton);
  t.handler("OpenURL", &RateUsHandler::OpenURL);
});

}  // namespace

}  // namespace Quorvel::Advertisement
