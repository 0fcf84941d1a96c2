#include "app/windowed.h"

#include <cstdio>

namespace app {

// The window, renderer, audio device and input live in engine/window and engine/render; this front
// end plugs them into a GameHost. Until it is written, say so plainly.
int run_windowed(const Options&) {
  std::fputs("citydrive: the windowed front end is not built yet; use --headless\n", stderr);
  return 2;
}

}  // namespace app
