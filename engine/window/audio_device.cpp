#include "engine/window/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "engine/base/log.h"
#include "engine/gen/sound.h"

namespace engine::window {

void register_generated_clips() { SoundBank::get().register_clips(); }

SoundBank& SoundBank::get() {
  static SoundBank bank;
  return bank;
}

void SoundBank::start() {
  std::lock_guard lock(mutex_);
  if (!sounds_.empty()) return;
  for (const std::string& name : gen::sound_names())
    sounds_[name] = std::async(std::launch::async, [name] { return gen::sound_by_name(name); }).share();
}

const gen::Sound* SoundBank::sound(const std::string& name) {
  start();
  std::shared_future<std::optional<gen::Sound>> f;
  {
    std::lock_guard lock(mutex_);
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return nullptr;
    f = it->second;
  }
  const auto& s = f.get();
  return s ? &*s : nullptr;
}

void SoundBank::register_clips() {
  start();
  for (const std::string& name : gen::sound_names())
    if (const gen::Sound* s = sound(name); s && !AudioClips::find(name))
      AudioClips::add(name, {s->length_seconds(), s->loop_friendly});
}

namespace {
// ALSA's error handler, as libasound declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// No sound card is common (servers, tests, a desktop without one): ALSA and OpenAL Soft would say
// so in nine lines of their own at every start, and open() says it in one. Someone who sets
// ALSOFT_LOGLEVEL is looking into sound, so then both libraries keep talking.
void quiet_sound_libraries() {
  static const bool done = [] {
    if (std::getenv("ALSOFT_LOGLEVEL")) return true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read when OpenAL Soft opens its first device
    // libasound comes with OpenAL Soft's ALSA backend; the handle stays open with the handler in it.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      using SetHandler = int (*)(AlsaErrorHandler);
      if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignore_alsa_error);
    }
    return true;
  }();
  (void)done;
}
}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::open() {
  quiet_sound_libraries();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    log::warning("audio: no output device, playing silently");
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    log::warning("audio: cannot start OpenAL, playing silently");
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return nullptr;
  }
  std::unique_ptr<AudioDevice> a(new AudioDevice());
  a->device_ = dev;
  a->context_ = ctx;
  const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  a->name_ = name ? name : "default";
  // Spatial voices fade as 1/distance past their full-gain range, clamped there.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  log::info("audio: {}", a->name_);
  return a;
}

AudioDevice::~AudioDevice() {
  for (auto& [id, p] : voices_) {
    alSourceStop(p.source);
    alDeleteSources(1, &p.source);
  }
  for (auto& [name, buf] : buffers_)
    if (buf) alDeleteBuffers(1, &buf);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned AudioDevice::buffer(const std::string& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  unsigned& b = buffers_[clip];
  b = 0;
  const gen::Sound* s = SoundBank::get().sound(clip);
  if (!s || s->samples.empty()) {
    log::warning("audio: no sound named '{}'", clip);
    return 0;
  }
  alGenBuffers(1, &b);
  alBufferData(b, s->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s->samples.data(),
               static_cast<ALsizei>(s->samples.size() * sizeof(std::int16_t)), s->sample_rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    b = 0;
  }
  return b;
}

void AudioDevice::voice_started(const AudioSource&, const Voice& voice) {
  unsigned b = buffer(voice.clip);
  if (!b) return;
  ALuint src = 0;
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR) return;  // out of hardware voices: this one stays silent
  alSourcei(src, AL_BUFFER, static_cast<ALint>(b));
  alSourcei(src, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
  alSourcef(src, AL_PITCH, voice.pitch);
  if (voice.spatial) {
    alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(src, AL_REFERENCE_DISTANCE, voice.full_gain_range);
    alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    alSource3f(src, AL_POSITION, voice.position.x, voice.position.y, voice.position.z);
  } else {
    // On the listener: no panning, no fading.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(src, AL_POSITION, 0, 0, 0);
  }
  Playing p{src, voice.gain};
  apply_gain(p);
  alSourcePlay(src);
  voices_[voice.id] = p;
}

// The engine's gain holds the master volume, which the listener applies here; the source gets
// the rest.
void AudioDevice::apply_gain(const Playing& p) const {
  alSourcef(p.source, AL_GAIN, master_ > 0 ? p.gain / master_ : 0.0f);
}

void AudioDevice::voice_stopped(std::uint64_t voice_id) {
  auto it = voices_.find(voice_id);
  if (it == voices_.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  voices_.erase(it);
}

void AudioDevice::voice_gain(std::uint64_t voice_id, float gain) {
  auto it = voices_.find(voice_id);
  if (it == voices_.end()) return;
  it->second.gain = gain;
  apply_gain(it->second);
}

void AudioDevice::voice_pitch(std::uint64_t voice_id, float pitch) {
  auto it = voices_.find(voice_id);
  if (it != voices_.end()) alSourcef(it->second.source, AL_PITCH, pitch);
}

void AudioDevice::voice_position(std::uint64_t voice_id, Vec3 position) {
  auto it = voices_.find(voice_id);
  if (it != voices_.end()) alSource3f(it->second.source, AL_POSITION, position.x, position.y, position.z);
}

void AudioDevice::place_listener(Vec3 position, Quat rotation) {
  // OpenAL's listener looks down its "at" vector; the camera looks along its +Z.
  Vec3 at = rotation.rotate({0, 0, 1}), up = rotation.rotate({0, 1, 0});
  const float orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void AudioDevice::update(double master_volume) {
  float m = static_cast<float>(master_volume < 0 ? 0 : master_volume > 1 ? 1 : master_volume);
  if (m != master_) {
    master_ = m;
    for (auto& [id, p] : voices_) apply_gain(p);
  }
  alListenerf(AL_GAIN, master_);
}

}  // namespace engine::window
