#pragma once
// The command line of the citydrive binary.
//
//   citydrive [--content DIR] [--data-dir DIR] [--net online|offline] [--ads FORMAT ANSWER]...
//             [--script FILE | --console | --frames N] [--quiet]
//   citydrive --headless [--content DIR] [--data-dir DIR] [--net online|offline] [--ads FORMAT ANSWER]...
//             [--script FILE | --console | --frames N] [--dt SECONDS] [--quiet]
//   citydrive --autopilot PLAN [--content DIR] [--data-dir DIR] [--net online|offline] [--dt SECONDS] [--quiet]
//   citydrive --check-scenes [--content DIR]
//   citydrive prefs list | get KEY | set KEY int|float|string VALUE | delete KEY [--data-dir DIR]
//   citydrive --write-icon PIXELS FILE
//   citydrive --help
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  enum class Mode { windowed, headless, check_scenes, prefs, write_icon, help };
  Mode mode = Mode::windowed;
  std::filesystem::path content_dir;  // empty: default_content_dir()
  std::filesystem::path data_dir;     // empty: the platform's data folder
  std::optional<bool> online;
  std::vector<std::pair<std::string, std::string>> ads;  // --ads FORMAT ANSWER, in order
  std::string script;   // --script FILE (and --autopilot PLAN)
  bool autopilot = false;  // --autopilot PLAN: a headless plan, reported with its times and pose digest
  bool console = false; // --console: commands from standard input
  std::optional<double> dt;
  std::optional<long long> frames;  // --frames N: a run without a script stops after N frames
  std::string scene;                // --scene PATH: a scene file outside the build order (dev/showcase)
  bool quiet = false;               // no log echo on standard error
  std::vector<std::string> prefs_args;  // the words after `prefs`
  int icon_size = 0;                    // --write-icon PIXELS FILE: the desktop icon as a PNG
  std::filesystem::path icon_file;
};

struct ParsedOptions {
  Options options;
  std::string error;  // set for a command line that cannot run (exit status 2)
};

// `args` are the words after the program name.
ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage();

// The content folder beside the binary when there is one (a build tree), else the installed one
// (BIN/../share/citydrive/content, so any install prefix works), else the source tree's.
std::filesystem::path default_content_dir();

}  // namespace app
