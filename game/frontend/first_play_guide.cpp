/*
 * Chooses at most one hint per frame and shows it on a single shared card. wanted derives the
 * fitting hint from the objects that are up, on_frame decides whether to keep timing it, replace
 * it or clear the card, and show and hide carry that out. show stores the hint's key at once, so
 * seen is already true while the card is up; a running hint is therefore recognised by showing,
 * not by its key.
 */
#include "game/frontend/first_play_guide.h"

#include <string>

#include "engine/components/key_bindings.h"
#include "engine/components/text_table.h"
#include "game/core/settings_keys.h"
#include "game/frontend/main_menu.h"

namespace {

// The array follows the Hint values 0 to 3. none is -1 and must be ruled out before the call.
const stored::IntKey& key_of(int hint) {
  static const stored::IntKey* keys[] = {&stored::GuideWalk, &stored::GuideBoard, &stored::GuideDrive,
                                         &stored::GuideOffer};
  return *keys[hint];
}

bool up(const engine::Ref<engine::GameObject>& o) {
  const auto* g = o.get();
  return g && g->active_in_hierarchy();
}

bool any_up(const std::vector<engine::Ref<engine::GameObject>>& list) {
  for (const auto& o : list)
    if (up(o)) return true;
  return false;
}

// The drive hint names the on-screen scheme that is up (schemeGroups: wheel, buttons, tilt; the
// stored choice when none is) and the keyboard's keys.
std::string drive_words(const std::vector<engine::Ref<engine::GameObject>>& groups) {
  // The stored choice is only the fallback. A group that is up replaces it, the last one if
  // several are: stored 0 with only group 2 up gives the tilt words. Values other than 1 and 2 get
  // the wheel words.
  int scheme = stored::Control.get();
  for (std::size_t i = 0; i < groups.size() && i < 3; ++i)
    if (up(groups[i])) scheme = static_cast<int>(i);
  const char* words = scheme == 1 ? "guide.drive.buttons" : scheme == 2 ? "guide.drive.tilt" : "guide.drive.wheel";
  const engine::KeyBindings& b = engine::key_bindings();
  using A = engine::DriveAction;
  return engine::text::lookup(words) + " " +
         engine::text::format("guide.drive.keys", {b.key(A::accelerate), b.key(A::brake), b.key(A::steer_left),
                                                   b.key(A::steer_right)});
}

}  // namespace

bool FirstPlayGuide::hints_on() { return stored::HintsOff.get() != 1; }
bool FirstPlayGuide::seen(int hint) { return key_of(hint).get() == 1; }

void FirstPlayGuide::on_start() {
  instance = this;
  hide();
}

int FirstPlayGuide::wanted() const {
  if (MainMenu::Levelno != 0) return none;
  // Tested before onFoot because both can be up at once; in the other order walk would hide the
  // board hint.
  if (any_up(doors)) return board;
  // Driving: the drive hint first, while it is up or not yet seen, then the offers.
  if (up(driveControls)) return showing == drive || !seen(drive) ? drive : offer;
  if (up(onFoot)) return walk;
  return none;
}

void FirstPlayGuide::on_frame() {
  if (!hints_on()) {
    hide();
    return;
  }
  const int next = wanted();
  // Time runs only while the same hint still fits. walk and board have no limit and stay until the
  // scene changes or the card is dismissed.
  if (showing != none && next == showing) {
    shownFor += static_cast<float>(object().world().time().delta);
    const bool over = (showing == drive && shownFor >= driveSeconds) ||
                      (showing == offer && (shownFor >= offerSeconds || any_up(offers)));
    // When drive runs out, showing becomes none and its key is already set, so the next frame's
    // wanted gives offer.
    if (over) hide();
    return;
  }
  // A hint already seen clears the card too, which takes down a previous hint that no longer fits.
  if (next != none && !seen(next)) {
    show(next);
  } else {
    hide();
  }
}

void FirstPlayGuide::Dismiss() { hide(); }

void FirstPlayGuide::show(int hint) {
  key_of(hint).set(1);
  showing = hint;
  shownFor = 0;
  // Indexed by hint to build the text keys: 1 gives "guide.board.title" and "guide.board.text".
  // The drive body is put together by drive_words instead.
  static const char* const names[] = {"walk", "board", "drive", "offer"};
  const std::string name = names[hint];
  if (auto* t = title.get()) t->text = engine::text::lookup("guide." + name + ".title");
  if (auto* t = body.get()) t->text = hint == drive ? drive_words(schemeGroups) : engine::text::lookup("guide." + name + ".text");
  for (std::size_t i = 0; i < icons.size(); ++i)
    if (auto* o = icons[i].get(); o && o->active_self() != (static_cast<int>(i) == hint))
      o->set_active(static_cast<int>(i) == hint);
  if (auto* c = card.get(); c && !c->active_self()) c->set_active(true);
}

void FirstPlayGuide::hide() {
  showing = none;
  shownFor = 0;
  if (auto* c = card.get(); c && c->active_self()) c->set_active(false);
}

namespace {
const engine::Registration<FirstPlayGuide> first_play_guide_type("FirstPlayGuide", [](auto& t) {
  t.field("onFoot", &FirstPlayGuide::onFoot);
  t.field("doors", &FirstPlayGuide::doors);
  t.field("driveControls", &FirstPlayGuide::driveControls);
  t.field("schemeGroups", &FirstPlayGuide::schemeGroups);
  t.field("offers", &FirstPlayGuide::offers);
  t.field("card", &FirstPlayGuide::card);
  t.field("title", &FirstPlayGuide::title);
  t.field("body", &FirstPlayGuide::body);
  t.field("icons", &FirstPlayGuide::icons);
  t.field("driveSeconds", &FirstPlayGuide::driveSeconds);
  t.field("offerSeconds", &FirstPlayGuide::offerSeconds);
  t.field("showing", &FirstPlayGuide::showing);
  t.field("shownFor", &FirstPlayGuide::shownFor);
  t.handler("Dismiss", &FirstPlayGuide::Dismiss);
});
}  // namespace
