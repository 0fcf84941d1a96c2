#pragma once
// FirstPlayGuide: the hints of a player's first free roam, each shown once. It watches what the
// scene has up and shows the hint that fits:
//   walk  - on foot, no door prompt up: walk to a car's ring;
//   board - a door prompt up: get in with its button;
//   drive - the driving controls up (a car boarded): the pedals and steering of the chosen
//           control scheme, for driveSeconds;
//   offer - driving on after that: the offer markers on the map, for offerSeconds or until an
//           offer panel comes up.
// A hint goes when the scene moves on (its step done) or its time is up, and its key is written
// as it shows, so it never comes back. "HintsOff" (the settings panel's switch) stops them all.
// Only level 0 (free roam) has hints.
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class FirstPlayGuide : public engine::Component {
 public:
  static inline engine::Ref<FirstPlayGuide> instance;

  enum Hint { none = -1, walk = 0, board = 1, drive = 2, offer = 3 };

  engine::Ref<engine::GameObject> onFoot;                // the on-foot player
  std::vector<engine::Ref<engine::GameObject>> doors;    // the door prompts of cars 0-3
  engine::Ref<engine::GameObject> driveControls;         // the on-screen driving controls
  // Their groups of the steering wheel, the touch buttons and tilt: the one up is the scheme the
  // drive hint explains.
  std::vector<engine::Ref<engine::GameObject>> schemeGroups;
  std::vector<engine::Ref<engine::GameObject>> offers;   // offer panels: one up ends the offer hint
  engine::Ref<engine::GameObject> card;                  // the hint card
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> body;
  std::vector<engine::Ref<engine::GameObject>> icons;    // by hint; the shown hint's is up
  float driveSeconds = 9;
  float offerSeconds = 9;

  int showing = none;  // the hint on the card
  float shownFor = 0;  // scaled seconds

  void on_start() override;
  void on_frame() override;
  // The card's button: the hint is done now.
  void Dismiss();

  // What the scene asks for now, before the stored keys are read.
  int wanted() const;
  static bool seen(int hint);
  static bool hints_on();

 private:
  void show(int hint);
  void hide();
};
