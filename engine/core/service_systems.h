#pragma once
// The device's services take part in the frame as systems: the platform's local clock advances
// with the real time of each frame as it begins, the store makes its timed commit as it ends, and
// both hear the game quit and the focus change. World::set_prefs and set_platform install them.
#include "engine/core/world.h"

namespace engine {

class StoreSystem : public System {
 public:
  explicit StoreSystem(World& world) : world_(world) {}
  void set_store(PrefsStore* store) { store_ = store; }
  PrefsStore* store() const { return store_; }

  void frame_end() override;
  void quit_requested() override;               // saved before the front end exits
  void focus_changed(bool has_focus) override;  // saved when the game goes to the background

 private:
  World& world_;
  PrefsStore* store_ = nullptr;
};

class PlatformSystem : public System {
 public:
  explicit PlatformSystem(World&) {}
  void set_platform(Platform* platform) { platform_ = platform; }
  Platform* platform() const { return platform_; }

  void frame_begin(double real_seconds) override;
  void quit_requested() override;
  void focus_changed(bool has_focus) override;

 private:
  Platform* platform_ = nullptr;
};

}  // namespace engine
