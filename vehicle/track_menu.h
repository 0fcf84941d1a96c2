#pragma once
// TrackMenu: the test track's own buttons, for trying the controller in the window: the input
// mode, and the behaviour preset (grip with the override off, as the car hookup sets it; drift with
// the override on, as the drift mission does).
#include "engine/core/reflect.h"

namespace vehicle {

class TrackMenu : public engine::Component {
 public:
  void inputmode(int mode);
  void behaviour(int preset);
};

}  // namespace vehicle
