#pragma once
// The scripts of the first three scenes: boot, splash, and "Loading" with the privacy notice.
#include <string>

#include "engine/core/world.h"

// Boot scene: hands over to the splash scene at once.
class SceneLoad : public engine::Component {
 public:
  void on_start() override;
};

// Splash scene: the splash sound after a second, "Loading" ten seconds later.
class splash : public engine::Component {
 public:
  engine::Ref<engine::GameObject> splash1;
  engine::Ref<engine::GameObject> splash2;
  engine::Ref<engine::GameObject> sound;

  void on_start() override;
  engine::Sequence loadingcll();
};

// "Loading": the privacy notice on every launch; accepting it loads the main menu.
class Loading : public engine::Component {
 public:
  engine::Ref<engine::GameObject> loadind1;
  engine::Ref<engine::GameObject> privacypolicy;
  engine::Ref<engine::GameObject> loading2;

  void on_start() override;
  engine::Sequence Menucll();
  void acceptbtn();
  engine::Sequence acceptbtncll();
  void OpenURL(std::string url);
};
