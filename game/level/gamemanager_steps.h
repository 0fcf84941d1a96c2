#pragma once
// Small helpers the director's steps share: an unset reference or a missing list entry skips
// the step instead of failing the flow.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/reflect.h"
#include "game/ads/ads_wrapper.h"
#include "game/core/scene_steps.h"
#include "game/level/gamemanager.h"

namespace director_steps {

using scene_steps::enable_script;
using scene_steps::entry;
using scene_steps::show;

// The button gate: an interstitial first, the button's work in its continuation; without the
// facade the press does nothing. The continuation may run two real seconds later, after a scene
// load removed the director; it then does nothing.
inline void after_interstitial(gamemanager* self, std::function<void(gamemanager&)> work) {
  auto* ads = Quorvel::Advertisement::AdsWrapper::GetInstance();
  if (!ads) return;
  engine::Ref<gamemanager> ref(self);
  ads->ShowInterstitial([ref, work = std::move(work)] {
    if (gamemanager* g = ref.get()) work(*g);
  });
}

// Registers every scene field of the director, each marked required for the scene check.
void register_fields(engine::TypeBuilder<gamemanager>& t);

}  // namespace director_steps
