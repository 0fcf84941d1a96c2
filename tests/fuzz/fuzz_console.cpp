// Any bytes as a console script against the fixture game: the console may refuse them, never
// crash. Frames are bounded and `include` is off, so every input runs quickly and reads no file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/console.h"
#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/window/audio_device.h"

// The generated sounds take seconds to make under the fuzzer's instrumentation: once, up front.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::window::register_generated_clips();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::log::set_echo(false);
  engine::log::clear_capture();
  app::HostSettings settings;
  settings.content_dir = CITYDRIVE_SOURCE_DIR "/tests/scenarios/fixture";
  settings.online = false;  // the machine's network state is not the input's
  app::GameHost host(settings);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  app::console::Console console(host, out, err);
  console.limits.max_frames = 300;
  console.limits.allow_include = false;
  console.run(in, "fuzz.scn", false);
  return 0;
}
