/*
 * Small scripts that set something up as their object enters the scene, plus a typewriter effect.
 * The effect takes the label's text on enabling, empties the label and lets a sequence put the
 * text back a character at a time. The sequence's handle is kept so that disabling can end it.
 */
#include "game/core/small_components.h"

#include "engine/components/audio.h"
#include "engine/components/ui.h"
#include "game/core/stored_keys.h"

void MobileDisableAutoSwitchControls::on_start() {
  if (auto* input = playerInput.get()) input->auto_switch_schemes = false;
}

void PersistAcrossScenes::on_start() { engine::world().mark_persistent(&object()); }

void PluginManager::on_created() { engine::world().mark_persistent(&object()); }

void AutoTypeText::on_enable() {
  auto* label = object().get<engine::Text>();
  if (!label) return;
  // Read before the clear below, which would leave nothing to type.
  word = label->text;
  label->text.clear();
  // Two sequences running at once would mix their characters in one label.
  if (typing_) stop(typing_);
  typing_ = start(TypeText());
}

void AutoTypeText::on_disable() {
  if (auto* label = object().get<engine::Text>()) label->text.clear();
  // An object going inactive ends its sequences itself; only a disabled component on a live
  // object needs to stop its typing.
  if (typing_ && object().active_in_hierarchy()) stop(typing_);
  typing_ = {};
}

engine::Sequence AutoTypeText::TypeText() {
  if (!music) co_return;
  // A copy: the field may be changed while typing.
  const std::string text = word;
  // Characters, not bytes: a UTF-8 sequence goes in whole.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three; anything below 0xC0
    // counts as one.
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    // Text cut off inside a character: a last byte of 0xC3 gives 1, not 2.
    if (i + len > text.size()) len = text.size() - i;
    if (auto* label = object().get<engine::Text>()) label->text += text.substr(i, len);
    i += len;
    // A whole-number read: a Music of 0.4 counts as 0 and the clip plays, 1.0 keeps it silent.
    if (stored::Music.get_as_int() == 0 && !sound.empty())
      if (auto* source = object().get<engine::AudioSource>()) source->play_one_shot(sound);
    co_await engine::wait_seconds(letterPause);
  }
}

namespace {

const engine::Registration<MobileDisableAutoSwitchControls> mobile_disable_type(
    "MobileDisableAutoSwitchControls", [](auto& t) { t.field("playerInput", &MobileDisableAutoSwitchControls::playerInput); });

const engine::Registration<PersistAcrossScenes> persist_type("PersistAcrossScenes", [](auto&) {});

const engine::Registration<PluginManager> plugin_manager_type("PluginManager", [](auto&) {});

const engine::Registration<AutoTypeText> auto_type_type("AutoTypeText", [](auto& t) {
  t.field("letterPause", &AutoTypeText::letterPause);
  t.field("sound", &AutoTypeText::sound);
  t.field("word", &AutoTypeText::word);
  t.field("music", &AutoTypeText::music);
  t.sequence("TypeText", &AutoTypeText::TypeText);
});

}  // namespace
