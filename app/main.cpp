// citydrive: the game in a window by default, headless for tests and tools, and the prefs tool.
#include <iostream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "app/scene_setup.h"
#include "app/windowed.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParsedOptions parsed = app::parse_options(args);
  if (!parsed.error.empty()) {
    std::cerr << "citydrive: " << parsed.error << " (try citydrive --help)\n";
    return 2;
  }
  const app::Options& options = parsed.options;
  switch (options.mode) {
    case app::Options::Mode::help:
      std::cout << app::usage();
      return 0;
    case app::Options::Mode::headless:
      return app::run_headless(options);
    case app::Options::Mode::check_scenes:
      return app::check_scenes(options.content_dir.empty() ? app::default_content_dir() : options.content_dir,
                               std::cout);
    case app::Options::Mode::prefs:
      return app::run_prefs(options);
    case app::Options::Mode::windowed:
      return app::run_windowed(options);
  }
  return 2;
}
