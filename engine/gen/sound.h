#pragma once
// Sounds and music synthesised by code: effects, the engine and siren loops and two music loops.
// Loops are rendered round a circle (whatever rings past the end lands at the start), so they
// repeat without a click at the seam.
#include <cstdint>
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

// Sounds by name.
//
//   name           what                                              length    loops
//   engine_loop    engine rumble at idle; pitch it up with the revs  1 s       yes
//   siren          police wail                                       2.4 s     yes
//   menu_music     calm pop loop, 100 BPM, pads, pluck, bass, drums  19.2 s    yes
//   drive_music    energetic loop, 140 BPM, driving bass, lead       27.4 s    yes
//   click          UI button tick                                    0.06 s
//   typing         soft key tick for letters typed on screen         0.04 s
//   coin           two-note coin pick-up                             0.5 s
//   whoosh         swept noise for panels and passing cars           0.7 s
//   finish_jingle  fanfare when a mission is complete                2.4 s
//   fail           falling "wah-wah" when a mission is failed        1.6 s
//   thanks         bright chime arpeggio (rating thanks)             1.2 s
//   beep / go      countdown tick and the start signal               0.18 / 0.5 s
//   horn           car horn                                          0.6 s
//   engine_start   starter motor cranking, then the engine catches   1.6 s
//   crash          thump and rattle of a collision                   0.8 s
//   splash         logo sting for the splash screen                  1.8 s
std::optional<Sound> sound_by_name(std::string_view name);
// Every name above, for tools and tests.
const std::vector<std::string>& sound_names();

Sound engine_loop();
Sound siren();
Sound menu_music();
Sound drive_music();

// 16-bit PCM WAV; false (with a log line) when the file cannot be written.
bool write_wav(const Sound& sound, const std::string& path);

}  // namespace engine::gen
