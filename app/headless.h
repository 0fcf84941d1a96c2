#pragma once
// The headless front end: no window, no audio device; fixed frame steps so a run is repeatable.
#include "app/game_host.h"
#include "app/options.h"

namespace app {

// The settings a front end gives its GameHost from the command line.
HostSettings host_settings(const Options& options);

// Runs a console script, the interactive console, or the game itself; returns the exit status.
int run_headless(const Options& options);

// `citydrive prefs ...`
int run_prefs(const Options& options);

}  // namespace app
