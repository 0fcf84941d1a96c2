/*
 * Plays named clips by keeping its own clock and reporting to a device if the world has one.
 * start_voice looks up the clip's length and notes when the voice ends; play() puts the result in
 * the single main voice, play_one_shot() adds it to a list. on_late() then drops voices whose time
 * is up and passes on changed gain, pitch and position. The clip table, outputs, voice ids and bus
 * volumes are shared by the whole process and have no lock, so they belong to one thread.
 */
#include "engine/components/audio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr double kTimeEpsilon = 1e-9;  // the same slack the world gives waits

const Registration<AudioSource> audio_source_type("AudioSource", [](auto& t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("loop", &AudioSource::loop);
  t.field("play_on_awake", &AudioSource::play_on_awake);
  t.field("mute", &AudioSource::mute);
  t.field("pitch", &AudioSource::pitch);
  t.field("spatial", &AudioSource::spatial);
  t.field("full_gain_range", &AudioSource::full_gain_range);
  // An empty result accepts the value; anything that is not a string is refused as well.
  t.field("bus", &AudioSource::bus).check([](const Value& v) -> std::string {
    const auto* s = v.get_if<std::string>();
    if (s && bus_named(*s)) return {};
    return "must be \"effects\", \"music\", \"engine\" or \"none\", not " + v.to_string();
  });
  t.property("playing", &AudioSource::is_playing);
  t.property("gain", &AudioSource::gain);
  t.handler("play", &AudioSource::play);
  t.handler("stop", &AudioSource::stop);
  t.handler("play_one_shot", &AudioSource::play_one_shot);
});

// Built on first use, so clips can be added during static initialisation in any order. The
// transparent comparison lets find() take a string_view without making a string.
std::map<std::string, ClipInfo, std::less<>>& clips() {
  static std::map<std::string, ClipInfo, std::less<>> table;
  return table;
}

std::map<const World*, AudioOutput*>& outputs() {
  static std::map<const World*, AudioOutput*> table;
  return table;
}

std::uint64_t next_voice_id() {
  static std::uint64_t next = 0;
  // Ids start at 1, which leaves the 0 of a default Voice unused.
  return ++next;
}

// Unknown names are reported once each, not on every play.
void report_unknown(const AudioSource& source, const std::string& name) {
  // Shared by all sources, so a second source with the same unknown name logs nothing.
  static std::set<std::string> reported;
  if (reported.insert(name).second)
    log::error("{}: AudioSource clip \"{}\" is not a known sound", source.object().path(), name);
}

}  // namespace

void AudioClips::add(const std::string& name, ClipInfo info) { clips()[name] = info; }

// Entries of a std::map stay in place when others are added, so the pointer holds until clear().
const ClipInfo* AudioClips::find(std::string_view name) {
  auto it = clips().find(name);
  return it == clips().end() ? nullptr : &it->second;
}

std::vector<std::string> AudioClips::names() {
  std::vector<std::string> out;
  for (auto& [name, info] : clips()) out.push_back(name);
  return out;
}

void AudioClips::clear() { clips().clear(); }

// Neither side is owned: pass null before the output or the world is destroyed, or a later lookup
// hands out a dangling pointer.
void set_audio_output(World& world, AudioOutput* output) {
  if (output) outputs()[&world] = output;
  else outputs().erase(&world);
}

AudioOutput* audio_output(const World& world) {
  auto it = outputs().find(&world);
  return it == outputs().end() ? nullptr : it->second;
}

namespace {
// Indexed by the value of AudioBus, so a new bus needs a new entry here.
float bus_volumes[4] = {1, 1, 1, 1};
}

float bus_volume(AudioBus bus) { return bus_volumes[static_cast<int>(bus)]; }

void set_bus_volume(AudioBus bus, float volume) {
  if (bus == AudioBus::none) return;
  // NaN is tested first because clamp would let it through.
  bus_volumes[static_cast<int>(bus)] = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

std::optional<AudioBus> bus_named(std::string_view name) {
  if (name == "effects") return AudioBus::effects;
  if (name == "music") return AudioBus::music;
  if (name == "engine") return AudioBus::engine;
  if (name == "none") return AudioBus::none;
  return std::nullopt;
}

float AudioSource::gain() const {
  if (mute || std::isnan(volume)) return 0;
  const double master = object().world().master_volume;
  // A bus name set directly in code skips the property check, so an unknown one counts as effects.
  const double on_bus = bus_volume(bus_named(bus).value_or(AudioBus::effects));
  // Volume 0.5 on a bus at 0.8 with master 0.5 gives 0.2; a volume of 3 counts as 1.
  return static_cast<float>(std::clamp(static_cast<double>(volume), 0.0, 1.0) * on_bus * std::clamp(master, 0.0, 1.0));
}

float AudioSource::clamped_pitch() const {
  return std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.25f, 4.0f);
}

bool AudioSource::over(const Playing& p) const {
  // A clip of 2 seconds started at real time 10 is over at 12. Looping voices carry an end time
  // too, but it is ignored.
  return !p.voice.loop && object().world().time().real + kTimeEpsilon >= p.ends;
}

bool AudioSource::is_playing() const {
  // A finished voice stays stored until on_late() drops it, so its presence alone does not mean it
  // plays.
  if (main_ && !over(*main_)) return true;
  return std::any_of(shots_.begin(), shots_.end(), [&](const Playing& p) { return !over(p); });
}

std::string AudioSource::playing_clip() const { return main_ && !over(*main_) ? main_->voice.clip : ""; }

std::optional<AudioSource::Playing> AudioSource::start_voice(const std::string& clip_name, bool looping) {
  if (clip_name.empty()) return std::nullopt;
  if (!active_and_enabled()) {
    if (!warned_inactive_) log::warning("{}: AudioSource cannot play while disabled or inactive", object().path());
    warned_inactive_ = true;
    return std::nullopt;
  }
  const ClipInfo* info = AudioClips::find(clip_name);
  if (!info) {
    report_unknown(*this, clip_name);
    return std::nullopt;
  }
  Playing p;
  p.voice = {next_voice_id(), clip_name, looping, gain(), clamped_pitch(), spatial, object().position(),
             std::max(0.1f, full_gain_range)};
  // The length is taken as it is, whatever the pitch.
  p.ends = object().world().time().real + info->length_seconds;
  // The caller stores the voice after this call, so is_playing() asked from inside voice_started
  // does not count it yet.
  if (AudioOutput* out = audio_output(object().world())) out->voice_started(*this, p.voice);
  return p;
}

void AudioSource::end_voice(const Playing& p) {
  if (AudioOutput* out = audio_output(object().world())) out->voice_stopped(p.voice.id);
}

void AudioSource::play() {
  // The old voice ends first, so the device hears the stop before the start. If the new start is
  // refused, the source has no main voice.
  if (main_) {
    end_voice(*main_);
    main_.reset();
  }
  main_ = start_voice(clip, loop);
}

void AudioSource::play_one_shot(const std::string& clip_name) {
  if (auto p = start_voice(clip_name, false)) shots_.push_back(std::move(*p));
}

void AudioSource::stop() {
  if (main_) end_voice(*main_);
  main_.reset();
  for (const Playing& p : shots_) end_voice(p);
  shots_.clear();
}

void AudioSource::on_enable() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_late() {
  if (main_ && over(*main_)) {
    end_voice(*main_);
    main_.reset();
  }
  // The predicate also reports the stop, which works because erase_if calls it exactly once per
  // element.
  std::erase_if(shots_, [&](const Playing& p) {
    if (!over(p)) return false;
    end_voice(p);
    return true;
  });
  // Comes after the finished voices are gone, so the device gets no update for an id it was told
  // has stopped. The gain is worked out anew, so bus and master changes reach running voices too.
  const float now = gain();
  const float rate = clamped_pitch();
  const Vec3 at = object().position();
  AudioOutput* out = audio_output(object().world());
  auto update = [&](Playing& p, bool main_voice) {
    // The voice keeps the last value passed on, so the device hears of changes and not of each
    // frame.
    if (p.voice.gain != now) {
      p.voice.gain = now;
      if (out) out->voice_gain(p.voice.id, now);
    }
    // One-shots keep the pitch they started with; the main voice follows the field.
    if (main_voice && p.voice.pitch != rate) {
      p.voice.pitch = rate;
      if (out) out->voice_pitch(p.voice.id, rate);
    }
    if (p.voice.spatial && !(p.voice.position == at)) {
      p.voice.position = at;
      if (out) out->voice_position(p.voice.id, at);
    }
  };
  if (main_) update(*main_, true);
  for (Playing& p : shots_) update(p, false);
}

}  // namespace engine
