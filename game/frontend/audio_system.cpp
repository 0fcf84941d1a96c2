/*
 * Links the two sliders, the stored volume keys and the scene's audio sources. Starting up puts
 * stored positions back on the sliders; after that the frame step reads only the slider that S
 * selects, and S changes through Button.
 */
#include "game/frontend/audio_system.h"

#include "game/core/player_settings.h"
#include "game/core/stored_keys.h"

namespace {

// Raising used_key to 1 marks the stored value as real: on_start restores a slider only when it
// finds that mark, and otherwise leaves the scene's own position.
void follow(const engine::Ref<engine::Slider>& slider, const engine::Ref<engine::AudioSource>& source,
            const stored::FloatKey& key, const stored::FloatKey& used_key, float& last) {
  auto* s = slider.get();
  // An unset slider ends the step before anything is stored; an unset source only skips its own
  // volume.
  if (!s) return;
  last = s->value();
  key.set(last);
  used_key.set(1.0f);
  if (auto* a = source.get()) a->volume = last;
  // The other scenes' sources hear the slider through their bus.
  player_settings::apply_sound();
}

}  // namespace

void AudioSystem::on_start() {
  intcee = this;
  if (stored::Music00.get() == 1.0f)
    if (auto* m = Music.get()) m->set_value(stored::Music.get());
  if (stored::Sound00.get() == 1.0f)
    if (auto* s = Sound.get()) s->set_value(stored::Sound.get());
  // The music starts at full volume whatever the slider shows, silent only at 0.
  if (auto* m = Music.get()) {
    if (auto* clip = MusicClip.get()) {
      if (m->value() == 0.0f) clip->volume = 0;
      else if (m->value() > 0.0f) clip->volume = 1;
    }
  }
}

void AudioSystem::on_frame() {
  // At the initial S of 0 neither branch runs, so the keys stay untouched.
  if (S == 1) follow(Music, MusicClip, stored::Music, stored::Music00, volumessss);
  else if (S == 2) follow(Sound, SoundClip, stored::Sound, stored::Sound00, volumessss);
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
