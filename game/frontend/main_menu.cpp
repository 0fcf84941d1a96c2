#include "game/frontend/main_menu.h"

#include "engine/platform/platform.h"
#include "game/ads/ads_wrapper.h"
#include "game/core/stored_keys.h"
#include "vehicle/vehicle_settings.h"

using Quorvel::Advertisement::AdsWrapper;

namespace {

// An unset reference skips its step.
void show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (auto* o = object.get()) o->set_active(on);
}

}  // namespace

void MainMenu::on_start() {
  engine::World& w = engine::world();
  w.master_volume = 1.0;
  w.time().scale = 1.0;

  if (stored::once.get() != 0)
    show(minpanel, true);
  else
    stored::once.set(1);

  // The stored scheme only marks the buttons; the vehicle controller keeps its own mode until a
  // scheme button is pressed.
  switch (stored::Control.get()) {
    case 0:
      show(streeingon, true);
      show(steeringoff, false);
      show(arrowon, false);
      show(arrowsoff, true);
      break;
    case 1:
      show(streeingon, false);
      show(steeringoff, true);
      show(arrowon, true);
      show(arrowsoff, false);
      break;
    case 2:
      show(titleon, false);
      show(titleoff, true);
      break;
    default:
      break;
  }

  // The profile panel greets the player on every visit.
  show(minpanel, false);
  show(profilePanel, true);

  if (auto* ads = AdsWrapper::GetInstance()) ads->HideAllBanners();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopLeft();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopRight();
}

// --- starting play ---

void MainMenu::levelfuntion(int level) {
  Levelno = level;
  start(Lodingcll1());
}

engine::Sequence MainMenu::Lodingcll1() {
  co_await engine::wait_seconds(2);
  engine::load_scene("Gameplay");
}

void MainMenu::modefunction(int mode) {
  auto* ads = AdsWrapper::GetInstance();
  if (!ads) return;
  // The facade may run this two real seconds later, when the menu can be gone (a level button
  // loaded the gameplay scene meanwhile); then the mode must not overwrite that level's number.
  engine::Ref<MainMenu> self(this);
  ads->ShowInterstitial([self, mode] {
    MainMenu* menu = self.get();
    if (!menu) return;
    Levelno = mode;
    menu->start(menu->modecll());
  });
}

engine::Sequence MainMenu::modecll() {
  show(lloading, true);
  co_await engine::wait_seconds(1.5);
  engine::load_scene("Gameplay");
}

// --- control schemes: the vehicle controller first, then the marks, then the stored choice ---

void MainMenu::Streeingctrl() {
  vehicle::settings().input_mode = vehicle::InputMode::steering_wheel;
  show(streeingon, true);
  show(arrowon, false);
  stored::Control.set(0);
}

void MainMenu::Buttonctrl() {
  vehicle::settings().input_mode = vehicle::InputMode::touch_buttons;
  show(arrowon, true);
  show(streeingon, false);
  stored::Control.set(1);
}

void MainMenu::btntitle() {
  vehicle::settings().input_mode = vehicle::InputMode::tilt;
  show(titleoff, true);
  show(titleon, false);
  stored::Control.set(2);
}

// --- exit dialog ---

void MainMenu::No() {
  engine::world().master_volume = 1.0;
  show(minpanel, true);
  show(exitpanel, false);
}

void MainMenu::yes() { engine::world().quit(); }

// --- banners around the exit and settings flow ---

void MainMenu::OnExitSettingButton() {
  if (auto* ads = AdsWrapper::GetInstance()) ads->HideSmallBannerTopRight();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowMediumBannerBottomLeft();
}

void MainMenu::OnExitSettingBackButton() {
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowInterstitial();
}

void MainMenu::OpenURL(std::string url) {
  // The platform opens web addresses only and refuses the rest with a log line.
  if (auto* platform = engine::world().platform()) platform->open_url(url);
}

namespace {
const engine::Registration<MainMenu> main_menu_type("MainMenu", [](auto& t) {
  t.static_field("Levelno", &MainMenu::Levelno);
  t.field("lloading", &MainMenu::lloading);
  t.field("minpanel", &MainMenu::minpanel);
  t.field("exitpanel", &MainMenu::exitpanel);
  t.field("streeingon", &MainMenu::streeingon);
  t.field("steeringoff", &MainMenu::steeringoff);
  t.field("arrowon", &MainMenu::arrowon);
  t.field("arrowsoff", &MainMenu::arrowsoff);
  t.field("titleon", &MainMenu::titleon);
  t.field("titleoff", &MainMenu::titleoff);
  t.field("dailyreward", &MainMenu::dailyreward);
  t.field("profilePanel", &MainMenu::profilePanel);
  t.handler("levelfuntion", &MainMenu::levelfuntion);
  t.handler("modefunction", &MainMenu::modefunction);
  t.handler("Streeingctrl", &MainMenu::Streeingctrl);
  t.handler("Buttonctrl", &MainMenu::Buttonctrl);
  t.handler("btntitle", &MainMenu::btntitle);
  t.handler("No", &MainMenu::No);
  t.handler("yes", &MainMenu::yes);
  t.handler("OnExitSettingButton", &MainMenu::OnExitSettingButton);
  t.handler("OnExitSettingBackButton", &MainMenu::OnExitSettingBackButton);
  t.handler("OpenURL", &MainMenu::OpenURL);
  t.sequence("Lodingcll1", &MainMenu::Lodingcll1);
  t.sequence("modecll", &MainMenu::modecll);
});
}  // namespace
