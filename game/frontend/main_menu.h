#pragma once
// MainMenu: the script of the "Mainmenu" scene. It resets volume and time scale, shows the profile
// panel, marks the stored control scheme, places the menu banners, and starts the gameplay scene
// for a level or a mode through the static Levelno, which the gameplay scene reads.
#include <string>

#include "engine/core/world.h"

class MainMenu : public engine::Component {
 public:
  // The level or mode the gameplay scene plays; kept for the whole run, never stored.
  static inline int Levelno = 0;

  engine::Ref<engine::GameObject> lloading;    // shown before a mode starts
  engine::Ref<engine::GameObject> minpanel;    // the main panel
  engine::Ref<engine::GameObject> exitpanel;   // exit confirmation
  engine::Ref<engine::GameObject> streeingon;  // scheme indicator pairs
  engine::Ref<engine::GameObject> steeringoff;
  engine::Ref<engine::GameObject> arrowon;
  engine::Ref<engine::GameObject> arrowsoff;
  engine::Ref<engine::GameObject> titleon;
  engine::Ref<engine::GameObject> titleoff;
  engine::Ref<engine::GameObject> dailyreward;  // held for the scene; the menu does not use it
  engine::Ref<engine::GameObject> profilePanel;

  void on_start() override;

  void levelfuntion(int level);
  engine::Sequence Lodingcll1();
  void modefunction(int mode);
  engine::Sequence modecll();

  void Streeingctrl();
  void Buttonctrl();
  void btntitle();

  void No();
  void yes();

  void OnExitSettingButton();
  void OnExitSettingBackButton();

  void OpenURL(std::string url);
};
