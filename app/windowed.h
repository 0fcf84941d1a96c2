#pragma once
// The windowed front end: a real window, OpenGL, the audio device and input over the same
// GameHost the headless runs use. It runs `--script`/`--console` through the console too.
#include "app/options.h"

namespace app {

// Plays until the game quits; returns the process's exit status.
int run_windowed(const Options& options);

}  // namespace app
