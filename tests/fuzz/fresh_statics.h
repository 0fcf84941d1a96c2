#pragma once
// The process-wide state that one fuzz input can leave for the next: every reflected static (the
// single-instance bases' quitting flag and instance, MainMenu.Levelno, the published instances),
// the vehicle controller's settings, the player's graphics settings, key bindings and their
// capture, the audio buses, the audio clip list and the house ad service's banners.
// Taken once before the first input and put back before each, so that a crash reproduces from
// its input alone.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adservice/ad_service.h"
#include "adservice/house_ad_service.h"
#include "engine/components/audio.h"
#include "engine/components/key_bindings.h"
#include "engine/core/graphics_settings.h"
#include "engine/core/reflect.h"
#include "vehicle/vehicle_settings.h"

namespace fuzz {

class FreshStatics {
 public:
  // Call once every type has registered and the clips are known.
  void capture() {
    statics_.clear();
    for (const engine::TypeInfo* type : engine::TypeRegistry::get().all())
      for (const engine::StaticInfo& s : type->statics) statics_.emplace_back(&s, s.get());
    clips_.clear();
    for (const std::string& name : engine::AudioClips::names()) clips_.emplace_back(name, *engine::AudioClips::find(name));
    vehicle_ = vehicle::settings();
    graphics_ = engine::graphics_settings();
    bindings_ = engine::key_bindings();
    capture_ = engine::binding_capture();
    for (int b = 0; b < 3; ++b) buses_[b] = engine::bus_volume(static_cast<engine::AudioBus>(b));
    captured_ = true;
  }

  void restore() const {
    if (!captured_) return;
    for (const auto& [s, value] : statics_) s->set(value);
    engine::AudioClips::clear();
    for (const auto& [name, info] : clips_) engine::AudioClips::add(name, info);
    vehicle::settings() = vehicle_;
    engine::graphics_settings() = graphics_;
    engine::key_bindings() = bindings_;
    engine::binding_capture() = capture_;
    for (int b = 0; b < 3; ++b) engine::set_bus_volume(static_cast<engine::AudioBus>(b), buses_[b]);
    // A new house service: no banner of the last input stays up, no answer setting lingers.
    adservice::install(std::make_unique<adservice::HouseAdService>());
  }

  // Whether TYPE.NAME is among the statics put back.
  bool covers(std::string_view type, std::string_view name) const {
    const engine::TypeInfo* t = engine::TypeRegistry::get().find(type);
    const engine::StaticInfo* wanted = t ? t->static_field(name) : nullptr;
    return wanted && std::any_of(statics_.begin(), statics_.end(), [wanted](const auto& s) { return s.first == wanted; });
  }

 private:
  std::vector<std::pair<const engine::StaticInfo*, engine::Value>> statics_;
  std::vector<std::pair<std::string, engine::ClipInfo>> clips_;
  vehicle::Settings vehicle_;
  engine::GraphicsSettings graphics_;
  engine::KeyBindings bindings_;
  engine::BindingCapture capture_;
  float buses_[3] = {1, 1, 1};
  bool captured_ = false;
};

}  // namespace fuzz
