#pragma once
// SettingsMenu: the Graphics, Controls and Sound pages of the settings panel and the play
// statistics and first-play hints switches under them. Every handler writes its key to the store
// at once and puts the setting to work (player_settings), so the change shows now and in every
// later run; the marks, labels and slider positions follow the stored values whenever the panel
// is shown.
//
// Rebinding: Rebind(n) / RebindPad(n) show the listening notice and wait for the next key or pad
// control pressed (Esc or the pad's B cancels); it is bound to action n (0 accelerate, 1 brake,
// 2 steer left, 3 steer right, 4 handbrake, 5 run). An action already on that key takes the old key.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class SettingsMenu : public engine::Component {
 public:
  static inline engine::Ref<SettingsMenu> instance;

  // The objects of the pages (Graphics, Controls, Sound) and the tab marks that show which is up.
  // Each object belongs to the page whose number stands at its place in pageOf (its own place
  // when pageOf is shorter), so a page may be several objects.
  std::vector<engine::Ref<engine::GameObject>> pages;
  std::vector<int> pageOf;
  std::vector<engine::Ref<engine::GameObject>> tabMarks;
  // Graphics.
  std::vector<engine::Ref<engine::GameObject>> qualityMarks;  // low, medium, high
  engine::Ref<engine::Text> qualityText;                      // what the chosen level switches
  std::vector<int> fpsChoices = {0, 30, 60};                  // 0: no cap
  std::vector<engine::Ref<engine::GameObject>> fpsMarks;
  engine::Ref<engine::GameObject> fullscreenMark;
  // Controls.
  std::vector<engine::Ref<engine::Text>> keyLabels;  // by action
  std::vector<engine::Ref<engine::Text>> padLabels;
  engine::Ref<engine::GameObject> listenPanel;
  engine::Ref<engine::Text> listenText;
  engine::Ref<engine::Slider> sensitivity;  // 0..1 shows 0.5..2
  engine::Ref<engine::Text> sensitivityText;
  engine::Ref<engine::Slider> deadZone;     // 0..1 shows 0..0.3
  engine::Ref<engine::Text> deadZoneText;
  engine::Ref<engine::GameObject> autoThrottleMark;
  // Sound (the music and sound sliders are AudioSystem's).
  engine::Ref<engine::Slider> engineVolume;
  engine::Ref<engine::Text> engineText;
  // Play statistics kept on the device.
  engine::Ref<engine::GameObject> statisticsMark;
  // The first-play guide's hints (FirstPlayGuide): shown while they are on.
  engine::Ref<engine::GameObject> hintsMark;

  int page = 0;
  int listening = -1;     // the action waiting for a key, -1 none
  bool listeningPad = false;

  void on_start() override;
  void on_enable() override;
  void on_frame() override;
  void on_disable() override;

  void ShowPage(int which);
  void SetQuality(int level);
  void SetFpsCap(int choice);  // index into fpsChoices
  void ToggleFullscreen();
  void Rebind(int action);
  void RebindPad(int action);
  void CancelRebind();
  void ResetBindings();
  void Sensitivity(float slider);
  void DeadZone(float slider);
  void ToggleAutoThrottle();
  void EngineVolume(float volume);
  void ToggleStatistics();
  void ToggleHints();

  // Refreshes every mark, label and slider from the store.
  void show_all();

 private:
  int page_count() const;
  int page_of(std::size_t entry) const;
  void listen(int action, bool pad);
  void finish_listening();
  bool showing_ = false;  // sliders moved by show_all do not write
};
