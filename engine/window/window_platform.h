#pragma once
// The platform of windowed runs: links open in the system browser through SDL, vibration rumbles
// the connected gamepads, screen sleep is held off through SDL, and the gamepads themselves are
// opened and closed here as they come and go.
#include <vector>

#include "engine/platform/platform.h"

typedef struct _SDL_GameController SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's name

namespace engine::window {

class WindowPlatform : public Platform {
 public:
  WindowPlatform();
  ~WindowPlatform() override;

  // SDL's device events: joystick index on add, instance id on removal.
  void gamepad_added(int device_index);
  void gamepad_removed(int instance_id);
  const std::vector<SDL_GameController*>& gamepads() const { return pads_; }

 protected:
  Reachability detect_reachability() const override;
  void do_open_url(const std::string& url) override;
  void do_vibrate() override;
  void apply_screen_sleep(ScreenSleep mode) override;

 private:
  std::vector<SDL_GameController*> pads_;
  bool controller_subsystem_ = false;
};

}  // namespace engine::window
