#pragma once
// AudioSystem: the music and sound sliders of the settings panel. Restores their stored positions
// when the scene starts; while a slider is being edited its value is stored and applied every frame.
#include "engine/components/audio.h"
#include "engine/components/ui.h"
#include "engine/core/world.h"

class AudioSystem : public engine::Component {
 public:
  static inline engine::Ref<AudioSystem> intcee;

  float volumessss = 0;
  engine::Ref<engine::Slider> Music;
  engine::Ref<engine::Slider> Sound;
  engine::Ref<engine::AudioSource> MusicClip;
  engine::Ref<engine::AudioSource> SoundClip;
  int S = 0;  // the slider being edited: 1 music, 2 sound, anything else none

  void on_start() override;
  void on_frame() override;

  void Button(int which) { S = which; }
};
