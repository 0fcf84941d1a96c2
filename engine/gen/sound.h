#pragma once
// Sounds synthesised by code (engine/gen/synth.h is the kit), reached by name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gen {

struct Sound {
  int sample_rate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when channels > 1
  bool loop_friendly = false;    // made to repeat seamlessly

  double length_seconds() const {
    return sample_rate > 0 && channels > 0
               ? static_cast<double>(samples.size()) / (static_cast<double>(sample_rate) * channels)
               : 0.0;
  }
};

// Sounds by name: whatever the libraries above added (the game's are listed in art/names.cpp).
std::optional<Sound> sound_by_name(std::string_view name);
// Every name added, in the order added, for tools, tests and the audio device's preload.
const std::vector<std::string>& sound_names();
// Adds a named sound, made on demand; called from static initialisers. A later sound of the same
// name replaces the earlier.
void add_sound(std::string_view name, std::function<Sound()> make);

// 16-bit PCM WAV; false (with a log line) when the file cannot be written.
bool write_wav(const Sound& sound, const std::string& path);

}  // namespace engine::gen
