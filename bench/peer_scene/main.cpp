// bench_peer_scene: the peer open-world car scene, headless at a fixed frame rate; see scene.h.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "options.h"
#include "scene.h"

int main(int argc, char** argv) {
  peer::ParseResult parsed = peer::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::fputs(peer::usage().c_str(), stdout);
    return 0;
  }
  if (parsed.exit_code != 0) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return parsed.exit_code;
  }
  const peer::Options& o = parsed.options;
  engine::World world;
  peer::PeerMain* main = peer::build_scene(world, o);
  // PeerMain starts its clock in its first on_frame and finishes in number frames + 1, so 6000
  // measured frames take 6001 ticks. parse_options has already rejected fps below 1, so this never
  // divides by zero.
  const double frame_s = 1.0 / static_cast<double>(o.fps);
  while (!main->finished()) world.frame(frame_s);
  return 0;
}
