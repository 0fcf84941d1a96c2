// Any bytes as a console script against the game or a test fixture: the console may refuse them,
// never crash. See console_input.h for how an input runs.
#include <cstddef>
#include <cstdint>

#include "console_input.h"
#include "engine/window/audio_device.h"

// The generated sounds take seconds to make under the fuzzer's instrumentation: once, up front,
// and then taken with the rest of the process-wide state that every input starts from.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::window::register_generated_clips();
  fuzz::console_statics().capture();
  if (!fuzz::console_statics().covers("AdsWrapper", "m_applicationIsQuitting")) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_console_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
