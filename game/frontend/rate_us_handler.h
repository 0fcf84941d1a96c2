#pragma once
// RateUsHandler: a row of star buttons asking for a rating. A tapped star lights itself and the
// stars before it; from the third star on a thanks object with its sound is shown for a while,
// from the fourth on the rating page opens too, and coming back to the game shows the thanks
// again. Nothing is stored.
#include <string>
#include <vector>

#include "engine/components/audio.h"
#include "engine/components/ui.h"
#include "engine/core/world.h"

namespace Quorvel::Advertisement {

// Tuning values of the prompt, a component so that a scene can set them beside the handler.
class ButtonMagicNumbers : public engine::Component {
 public:
  int glowChildIndex = 0;
  float thanksDialogeDisableDelay = 5;
  // x: lowest star index that shows the thanks; y: lowest that also opens the rating page (z unused).
  engine::Vec3 atStarToShowThanksDialogueAndLink{2, 3, 0};
  float afterFocusDelay = 1;
};

class RateUsHandler : public engine::Component {
 public:
  std::string link = "https://www.wikipedia.org";
  std::vector<engine::Ref<engine::Button>> buttons;
  engine::Ref<engine::GameObject> rateusThanksObj;
  engine::Ref<engine::AudioSource> thanksAudio;
  engine::Ref<ButtonMagicNumbers> values;
  std::vector<engine::Ref<engine::GameObject>> rateusStarGlows;
  bool hasOpened = false;

  void on_start() override;
  void on_focus(bool has_focus) override;

  void RateUsStarButton(int index);
  void OpenURL();

 private:
  struct Numbers {
    int glowChildIndex = 0;
    float thanksDialogeDisableDelay = 5;
    float showThanksAt = 2;
    float openLinkAt = 3;
    float afterFocusDelay = 1;
  };
  Numbers numbers() const;
  void show_thanks(engine::Ref<engine::GameObject> thanks, float delay);
  engine::Sequence thanks_sound();
  engine::Sequence hide_later(engine::Ref<engine::GameObject> thanks, float delay);
  engine::Sequence thanks_after_focus();
  bool glows_built_ = false;
  engine::SequenceHandle hide_timer_;
};

}  // namespace Quorvel::Advertisement
