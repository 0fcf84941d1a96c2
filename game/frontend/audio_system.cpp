#include "game/frontend/audio_system.h"

#include "engine/prefs/prefs_store.h"

namespace {

engine::PrefsStore* store() { return engine::world().prefs(); }

float read_float(const char* key) {
  auto* s = store();
  return s ? s->get_float(key) : 0.0f;
}

void follow(const engine::Ref<engine::Slider>& slider, const engine::Ref<engine::AudioSource>& source,
            const char* key, const char* used_key, float& last) {
  auto* s = slider.get();
  if (!s) return;
  last = s->value();
  if (auto* st = store()) {
    st->set_float(key, last);
    st->set_float(used_key, 1.0f);
  }
  if (auto* a = source.get()) a->volume = last;
}

}  // namespace

void AudioSystem::on_start() {
  intcee = this;
  if (read_float("Music00") == 1.0f)
    if (auto* m = Music.get()) m->set_value(read_float("Music"));
  if (read_float("Sound00") == 1.0f)
    if (auto* s = Sound.get()) s->set_value(read_float("Sound"));
  // The music starts at full volume whatever the slider shows, silent only at 0.
  if (auto* m = Music.get()) {
    if (auto* clip = MusicClip.get()) {
      if (m->value() == 0.0f) clip->volume = 0;
      else if (m->value() > 0.0f) clip->volume = 1;
    }
  }
}

void AudioSystem::on_frame() {
  if (S == 1) follow(Music, MusicClip, "Music", "Music00", volumessss);
  else if (S == 2) follow(Sound, SoundClip, "Sound", "Sound00", volumessss);
}

namespace {
const engine::Registration<AudioSystem> audio_system_type("AudioSystem", [](auto& t) {
  t.field("volumessss", &AudioSystem::volumessss);
  t.field("Music", &AudioSystem::Music);
  t.field("Sound", &AudioSystem::Sound);
  t.field("MusicClip", &AudioSystem::MusicClip);
  t.field("SoundClip", &AudioSystem::SoundClip);
  t.field("S", &AudioSystem::S);
  t.handler("Button", &AudioSystem::Button);
  t.published("intcee", &AudioSystem::intcee);
});
}  // namespace
