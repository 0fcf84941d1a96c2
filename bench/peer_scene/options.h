#pragma once
// The peer scene's parameters: the same names, defaults and rules as the Godot project's run.sh
// and main.gd, so that one command line drives either engine.
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct Options {
  std::int64_t frames = 6000;     // frames measured (100 simulated s at 60 fps)
  std::int64_t fps = 60;          // fixed frames per simulated second
  std::int64_t physics_fps = 50;  // physics steps per simulated second
  std::int64_t nodes = 2000;      // plain scenery objects
  std::int64_t depth = 4;         // levels of the scenery tree
  std::int64_t scripts = 300;     // scenery leaves with a frame-ticking prop script
  std::int64_t coroutines = 60;   // timed sequences alive at any time
  double co_min = 0.1;            // shortest wait of a sequence, s
  double co_max = 3.0;            // longest wait, s
  std::int64_t buildings = 40;    // static boxes
  std::int64_t triggers = 50;     // trigger zones on the ring road
  std::int64_t rigid = 3;         // moving rigid boxes
  double ring_radius = 40;        // radius of the car's circle, m
  double car_speed = 12;          // target speed of the car, m/s
  std::int64_t seed = 1;          // seed of the sequences' wait generator
};

struct ParseResult {
  Options options;
  bool help = false;
  int exit_code = 0;  // non-zero: stop with this code; `error` says why
  std::string error;
};

// Environment GB_<NAME> first, then `--name N` / `--name=N` (dashes or underscores) on top.
ParseResult parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace peer
