/*
 * Keeps the player's name, age, avatar and flag in step between the profile panel, the menu's
 * labels and the store. Creation seeds the labels and the two indexes from the store; from then on
 * save() runs on each frame, copying labels and indexes into the store and the result back out to
 * the menu. The selection handlers just change an index and its marks, and the next save() stores
 * it. The stored values must therefore be loaded before save() first runs.
 */
#include "game/frontend/profile.h"

#include "game/ads/ads_wrapper.h"
#include "game/core/stored_keys.h"

namespace {

void set_text(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (auto* t = label.get()) t->text = text;
}

// A missing label reads as empty, so save() treats an absent Nametext like one with nothing typed
// and falls back to the holder.
std::string text_of(const engine::Ref<engine::Text>& label) {
  auto* t = label.get();
  return t ? t->text : std::string();
}

// The marks are cleared first and one is lit after, so an index outside the list leaves none lit:
// with 3 marks, 2 lights the last and 3 lights nothing.
void select_one(const std::vector<engine::Ref<engine::GameObject>>& marks, int chosen) {
  for (auto& m : marks)
    if (auto* o = m.get()) o->set_active(false);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < marks.size())
    if (auto* o = marks[static_cast<std::size_t>(chosen)].get()) o->set_active(true);
}

}  // namespace

void Profile::on_created() {
  std::string name = stored::PlayerName.get();
  set_text(Menunameholder, name);
  set_text(Nameholder, name);
  std::string age = stored::Playerage.get();
  set_text(Menuageholder, age);
  set_text(Ageholder, age);
  show_avatar();
  // save() writes both indexes on each frame, so without these two loads the first frame would
  // replace the stored choices with whatever the fields started with.
  ProfileIndex = stored::Profile.get();
  FalgIndex = stored::Falg.get();
}

void Profile::show_avatar() {
  // A stored index outside the picture list leaves the image as it is.
  int index = stored::Profile.get();
  auto* image = MenuProfileImage.get();
  if (image && index >= 0 && static_cast<std::size_t>(index) < Picture.size())
    image->picture = Picture[static_cast<std::size_t>(index)];
}

void Profile::save() {
  // The typed name decides for the age too: an age typed without a name is not taken.
  if (text_of(Nametext).empty()) {
    PlayerName = text_of(Nameholder);
    Playerage = text_of(Ageholder);
  } else {
    PlayerName = text_of(Nametext);
    Playerage = text_of(Agetext);
  }
  stored::PlayerName.set(PlayerName);
  stored::Playerage.set(Playerage);
  stored::Profile.set(ProfileIndex);
  stored::Falg.set(FalgIndex);
  stored::Setit.set(1);
  // show_avatar() takes the index from the store, not from ProfileIndex, so it has to follow the
  // writes above.
  show_avatar();
  set_text(Menunameholder, stored::PlayerName.get());
  set_text(Menuageholder, stored::Playerage.get());
}

void Profile::SelectProfile(int pro) {
  ProfileIndex = pro;
  select_one(charselcton, pro);
}

void Profile::SelectFlag(int pro) {
  FalgIndex = pro;
  select_one(Flagselcton, pro);
}

void Profile::Gander(int i) {
  stored::Gan.set(i);
}

void Profile::OnSaveButton() {
  if (auto* ads = Quorvel::Advertisement::AdsWrapper::GetInstance()) ads->ShowInterstitial();
}

namespace {
const engine::Registration<Profile> profile_type("Profile", [](auto& t) {
  t.field("Nametext", &Profile::Nametext);
  t.field("Nameholder", &Profile::Nameholder);
  t.field("Menunameholder", &Profile::Menunameholder);
  t.field("Agetext", &Profile::Agetext);
  t.field("Ageholder", &Profile::Ageholder);
  t.field("Menuageholder", &Profile::Menuageholder);
  t.field("MenuProfileImage", &Profile::MenuProfileImage);
  t.field("PlayerName", &Profile::PlayerName);
  t.field("Playerage", &Profile::Playerage);
  t.field("ProfileIndex", &Profile::ProfileIndex);
  t.field("FalgIndex", &Profile::FalgIndex);
  t.field("Picture", &Profile::Picture);
  t.field("Flag", &Profile::Flag);
  t.field("charselct", &Profile::charselct);
  t.field("Flagselct", &Profile::Flagselct);
  t.field("charselcton", &Profile::charselcton);
  t.field("Flagselcton", &Profile::Flagselcton);
  t.field("nemebarbtn", &Profile::nemebarbtn);
  t.handler("SelectProfile", &Profile::SelectProfile);
  t.handler("SelectFlag", &Profile::SelectFlag);
  t.handler("Gander", &Profile::Gander);
  t.handler("save", &Profile::save);
  t.handler("OnSaveButton", &Profile::OnSaveButton);
});
}  // namespace
