/*
 * Runs a plan as a console script while a hook adds the world to a pose digest after each frame,
 * then prints one summary line and returns the script's status.
 */
#include "app/autopilot_run.h"

#include <fmt/format.h>

#include <chrono>
#include <ostream>

#include "app/console.h"
#include "app/game_host.h"
#include "autopilot/pose_digest.h"

namespace app {

int run_plan(GameHost& host, const std::filesystem::path& plan, std::ostream& out, std::ostream& err) {
  autopilot::PoseDigest digest;
  host.hooks.frame_done = [&] { digest.add(host.world()); };
  const auto wall_start = std::chrono::steady_clock::now();
  const int status = console::run_script_file(host, plan, out, err);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start;
  // The hook refers to the local digest, so it has to be removed before this function returns.
  host.hooks.frame_done = nullptr;
  out << fmt::format("autopilot {}: game time {:.1f} s, wall time {:.1f} s, {} frames, pose digest {}\n",
                     plan.filename().string(), host.world().time().scaled, wall.count(), digest.frames(),
                     digest.hex());
  out.flush();
  return status;
}

}  // namespace app
