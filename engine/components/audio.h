#pragma once
// Audio sources and the clips they play. The timing model is ours, headless or not: a non-looping
// clip plays for its length in real seconds and then stops; a device, when one is plugged in as an
// AudioOutput, is told when voices start and stop and when their gain changes.
//
// Gain of a source = volume x its bus's volume x World::master_volume (0 when muted).
//
// Buses: every source plays on one (`bus`: "effects", the default, "music", "engine", or "none"
// for a source whose volume a slider sets directly); the player's sound settings set the bus
// volumes, which hold for the whole run.
//
// A `spatial` source sits at its object's position: the device pans it and lets it fade with
// distance from the listener (the active camera). Others play on the listener, as menus and music
// want. `pitch` scales the playback rate (an engine's revs).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

struct ClipInfo {
  double length_seconds = 0;
  bool loops_cleanly = false;  // made to repeat without a seam (music, engine hum)
};

// The clips the game can play, by name; the front end registers the generated sounds at launch.
class AudioClips {
 public:
  static void add(const std::string& name, ClipInfo info);
  static const ClipInfo* find(std::string_view name);
  static std::vector<std::string> names();
  static void clear();  // tests
};

class AudioSource;

// One playing sound of a source: its main clip or a one-shot.
struct Voice {
  std::uint64_t id = 0;
  std::string clip;
  bool loop = false;
  float gain = 1;
  float pitch = 1;
  bool spatial = false;
  Vec3 position;              // world position, for a spatial voice
  float full_gain_range = 8;  // metres within which a spatial voice is not attenuated
};

// What a real device implements. Calls come from the main thread during the frame.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void voice_started(const AudioSource& source, const Voice& voice) = 0;
  virtual void voice_stopped(std::uint64_t voice_id) = 0;
  virtual void voice_gain(std::uint64_t voice_id, float gain) = 0;
  virtual void voice_pitch(std::uint64_t /*voice_id*/, float /*pitch*/) {}
  virtual void voice_position(std::uint64_t /*voice_id*/, Vec3 /*position*/) {}
};

enum class AudioBus { effects = 0, music = 1, engine = 2, none = 3 };
// 0..1, 1 until set; `none` is always 1.
float bus_volume(AudioBus bus);
void set_bus_volume(AudioBus bus, float volume);
// "effects", "music", "engine", "none"; nullopt for any other name.
std::optional<AudioBus> bus_named(std::string_view name);

// The world's device; null (headless) plays silently with the same timing.
void set_audio_output(World& world, AudioOutput* output);
AudioOutput* audio_output(const World& world);

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1;  // 0..1
  bool loop = false;
  bool play_on_awake = false;  // plays each time it becomes enabled on an active object
  bool mute = false;
  float pitch = 1;       // playback rate, clamped to 0.25..4
  bool spatial = false;  // placed at the object, heard from the listener
  float full_gain_range = 8;  // metres: nearer than this a spatial source plays at full gain
  std::string bus = "effects";  // see AudioBus

  // Plays `clip` from the start (again, if it was playing). Only a source that is enabled on an
  // active object plays.
  void play();
  // Plays a clip once on top of whatever plays; `stop` ends it too.
  void play_one_shot(const std::string& clip_name);
  void stop();
  bool is_playing() const;
  float gain() const;
  float clamped_pitch() const;
  // The clip the main voice plays, "" when none.
  std::string playing_clip() const;

  void on_enable() override;
  void on_disable() override;
  void on_late() override;  // ends finished voices and passes gain changes on

 private:
  struct Playing {
    Voice voice;
    double ends = 0;  // real time; looping voices never end
  };
  bool over(const Playing& p) const;
  std::optional<Playing> start_voice(const std::string& clip_name, bool looping);
  void end_voice(const Playing& p);
  std::optional<Playing> main_;
  std::vector<Playing> shots_;
  bool warned_inactive_ = false;  // scripts may call play every frame; say it once
};

}  // namespace engine
