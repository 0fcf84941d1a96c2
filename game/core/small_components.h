#pragma once
// Small scene components: the input's scheme switching turned off, two persist markers and the
// typewriter text effect.
#include <string>

#include "engine/core/world.h"
#include "game/core/control_scheme_picker.h"

// Keeps the player's control scheme where the menu put it: no switching on the device used last.
class MobileDisableAutoSwitchControls : public engine::Component {
 public:
  engine::Ref<ControlSchemePicker> playerInput;
  void on_start() override;
};

// Its object survives scene loads from its start on; copies are not checked for.
class PersistAcrossScenes : public engine::Component {
 public:
  void on_start() override;
};

// As PersistAcrossScenes, from its creation on.
class PluginManager : public engine::Component {
 public:
  void on_created() override;
};

// Types the label's text one character at a time whenever the component is enabled.
class AutoTypeText : public engine::Component {
 public:
  float letterPause = 0.2f;
  std::string sound;  // clip played per character; "" for none
  std::string word;   // taken from the label when enabled
  bool music = true;  // false types nothing

  void on_enable() override;
  void on_disable() override;

  engine::Sequence TypeText();

 private:
  engine::SequenceHandle typing_;
};
