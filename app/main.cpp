// citydrive: the game in a window by default, headless for tests and tools, and the prefs tool.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/scene_setup.h"
#include "app/windowed.h"
#include "art/pictures.h"
#include "engine/prefs/data_dir.h"
#include "engine/window/screenshot.h"

namespace {

// The desktop icon, drawn by code like every picture of the game; the build writes it for install.
int write_icon(const app::Options& options) {
  const art::Image icon = art::app_icon(options.icon_size);
  if (!engine::window::write_png(options.icon_file.string(), icon.width, icon.height, icon.rgba)) {
    std::cerr << "citydrive: cannot write the icon to " << options.icon_file.string() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A standard stream closed at start becomes /dev/null, so that no file opened later (the data
  // folder's lock, the store) is taken for it: the console would read it as commands.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParsedOptions parsed = app::parse_options(args);
  if (!parsed.error.empty()) {
    std::cerr << "citydrive: " << parsed.error << " (try citydrive --help)\n";
    return 2;
  }
  const app::Options& options = parsed.options;
  // Every mode that opens the store holds its data folder for the whole run.
  std::optional<engine::DataDirLock> data_folder;
  if (options.mode == app::Options::Mode::headless || options.mode == app::Options::Mode::windowed ||
      options.mode == app::Options::Mode::prefs) {
    data_folder = app::claim_data_folder(options.data_dir.empty() ? engine::default_data_dir() : options.data_dir,
                                         std::cerr);
    // The prefs tool's "could not be saved" status; the game's "cannot run".
    if (!data_folder) return options.mode == app::Options::Mode::prefs ? 1 : 2;
  }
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
    case app::Options::Mode::write_icon:
      return write_icon(options);
    case app::Options::Mode::windowed:
      return app::run_windowed(options);
  }
  return 2;
}
