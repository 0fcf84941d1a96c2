#pragma once
// One console fuzz input: the bytes as a scenario script, run against the content its
// `# content:` line names (one of the folders the scenarios use; no line: the game's own) and the
// network its `# net:` line names (default offline), as tests/scenarios/run_scenario.cmake runs a
// scenario. Frames are bounded and `include` is off, so every input runs quickly and reads no other
// file. Process-wide statics are put back first, so an input runs the same whatever ran before it.
#include <sstream>
#include <string>
#include <string_view>

#include "app/console.h"
#include "app/game_host.h"
#include "engine/base/log.h"
#include "fresh_statics.h"

namespace fuzz {

inline FreshStatics& console_statics() {
  static FreshStatics statics;
  return statics;
}

struct ScriptHeader {
  std::string content = CITYDRIVE_SOURCE_DIR "/content";
  bool online = false;
};

// Only the leading comment lines count, and only known words: the input never names a path.
inline ScriptHeader read_header(std::string_view script) {
  ScriptHeader h;
  std::istringstream lines{std::string(script)};
  for (std::string line; std::getline(lines, line) && line.starts_with('#');) {
    if (line == "# content: fixture") h.content = CITYDRIVE_SOURCE_DIR "/tests/scenarios/fixture";
    else if (line == "# content: tests/scenarios/frontend_fixture" || line == "# content: tests/scenarios/track")
      h.content = CITYDRIVE_SOURCE_DIR "/" + line.substr(11);
    else if (line == "# net: online") h.online = true;
    else if (line == "# net: offline") h.online = false;
  }
  return h;
}

// Runs SCRIPT; returns what the console printed, its output and then its errors.
inline std::string run_console_input(std::string_view script) {
  console_statics().restore();
  engine::log::set_echo(false);
  engine::log::clear_capture();
  ScriptHeader header = read_header(script);
  app::HostSettings settings;
  settings.content_dir = header.content;
  settings.online = header.online;  // the machine's network state is not the input's
  app::GameHost host(settings);
  std::istringstream in{std::string(script)};
  std::ostringstream out, err;
  app::console::Console console(host, out, err);
  console.limits.max_frames = 300;
  console.limits.allow_include = false;
  console.run(in, "fuzz.scn", false);
  return out.str() + err.str();
}

}  // namespace fuzz
