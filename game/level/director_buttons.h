#pragma once
// DirectorButtons: the director's handlers for buttons that live in other scene files. A scene
// file's bindings reach only its own objects, so the in-play interface, the pause panel and the
// mission panels bind to this component on their own root, and it passes the press on to the
// director of the running gameplay scene (`gamemanager.inst`). No director, no effect.
#include "engine/core/world.h"

class DirectorButtons : public engine::Component {
 public:
  void startbtn();
  void Streeingctrl1();
  void Buttonctrl1();
  void cam();
  void cam1();
  void pause();
  void resume();
  void Home();
  void restart();
  void next();
  void next1();
  void gotohome();
  void exitbtngame();
};
