#pragma once
// The platform of headless runs and tests: the real network state and clock, and everything that
// would reach the screen or a device (links, rumble, screen sleep) only recorded by the base.
#include "engine/platform/platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
 protected:
  Reachability detect_reachability() const override;
  void do_open_url(const std::string&) override {}
  void do_vibrate() override {}
  void apply_screen_sleep(ScreenSleep) override {}
};

}  // namespace engine
