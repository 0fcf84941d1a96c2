#pragma once
// The plan runner of `citydrive --autopilot PLAN`: runs the plan (a console script whose
// `autopilot` lines play the game) and reports the run as
//   autopilot PLAN: game time G s, wall time W s, F frames, pose digest HEX
// on standard output, whatever the plan's outcome; the exit status is the script's.
#include <filesystem>
#include <iosfwd>

namespace app {

class GameHost;

int run_plan(GameHost& host, const std::filesystem::path& plan, std::ostream& out, std::ostream& err);

}  // namespace app
