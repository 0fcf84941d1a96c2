#pragma once
// The sound card through OpenAL Soft. Voices of the engine's audio sources become OpenAL sources
// playing the generated sounds; the listener's gain is the world's master volume. Spatial voices
// sit in the world and OpenAL pans and attenuates them from the listener, which the front end
// puts on the active camera; the others play on the listener.
#include <cstdint>
#include <memory>
#include <string>
#include <future>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/components/audio.h"
#include "engine/gen/sound.h"

namespace engine::window {

class AudioDevice : public AudioOutput {
 public:
  // Null (logged) when there is no device; the game then plays silently with the same timing.
  static std::unique_ptr<AudioDevice> open();
  ~AudioDevice() override;

  void voice_started(const AudioSource& source, const Voice& voice) override;
  void voice_stopped(std::uint64_t voice_id) override;
  void voice_gain(std::uint64_t voice_id, float gain) override;
  void voice_pitch(std::uint64_t voice_id, float pitch) override;
  void voice_position(std::uint64_t voice_id, Vec3 position) override;

  // Once a frame: the listener follows the master volume.
  void update(double master_volume);
  // Where the ears are: the active camera's pose (forward is +Z).
  void place_listener(Vec3 position, Quat rotation);
  std::size_t playing() const { return voices_.size(); }
  const std::string& device_name() const { return name_; }

 private:
  AudioDevice() = default;
  unsigned buffer(const std::string& clip);
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string name_;
  float master_ = 1;
  std::unordered_map<std::string, unsigned> buffers_;
  struct Playing {
    unsigned source = 0;
    float gain = 1;  // the engine's gain, master volume included
  };
  void apply_gain(const Playing& p) const;
  std::unordered_map<std::uint64_t, Playing> voices_;
};

// The generated sounds, synthesised once each on worker threads from launch on (the music loops
// take a few hundred milliseconds), so the window opens meanwhile.
// Registers every generated sound (name and length) with the engine's clip registry, so audio
// sources can name them, headless or not. Same as SoundBank::get().register_clips().
void register_generated_clips();

class SoundBank {
 public:
  static SoundBank& get();
  void start();  // idempotent
  // Waits for that sound; null for an unknown name.
  const gen::Sound* sound(const std::string& name);
  // Waits for every sound and registers it (name and length) with the engine's clip registry.
  void register_clips();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_future<std::optional<gen::Sound>>> sounds_;
};

}  // namespace engine::window
