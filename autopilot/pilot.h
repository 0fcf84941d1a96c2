#pragma once
// Pilot: the autopilot's player, one frame at a time. Each frame it looks at the screen (hud_view.h)
// and answers with the player's input: the pedals and the wheel (LaneDriver), the walking stick
// (walker.h) and taps (tapper.h). It never moves an object or calls a script.
//
// What it sets out to do (its mode):
//   walk PATH     walk up to that object
//   drive PATH    drive there along the lanes, within the limits, and stop on it
//   follow        drive to the target the HUD shows (minimap, arrow) as each one comes up; stop
//                 while the stop prompt asks; start the engine when the button for it shows
//   rush          follow in a hurry: at the car's top speed, over red lights, and once gates
//                 come up (a checkpoint run) through each of them and the finish at speed
//   race          the HUD's target as a race is driven: flat out on the line along the lanes,
//                 through the finish, past the opponent and the traffic on another lane or the
//                 road's width, braking only for what it would hit, waiting at no junction
//   ram TAG       drive flat out into the nearest shown thing of that kind (a box's colour, police);
//                 a box by the shortest line that keeps clear of boxes of other colours; a car
//                 (the police) waited for until it comes near, then driven or backed into
//   evade         keep away from the police on the map, along the lanes, flat out
//   drift         circle with the wheel on full lock, kicking the handbrake at speed to slide
//   tap HANDLER   tap the button on screen that does that (`/PATH`: that button) once it shows
//   idle          nothing but what every mode does
// In every mode it closes an interstitial that covers the game (its X) and holds the intro's
// fast-forward button down while it shows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/box_hunter.h"
#include "autopilot/lane_driver.h"
#include "autopilot/tapper.h"
#include "engine/core/world.h"

namespace autopilot {

struct Action {
  engine::DriveInput drive;
  engine::WalkInput walk;
};

class Pilot {
 public:
  enum class Mode { idle, walk, drive, follow, rush, race, ram, evade, drift, tap };

  // From the words of a plan line (`walk /Cars/Car2`); nullopt with `error` set when they make
  // no mode.
  static std::optional<Pilot> make(const std::vector<std::string>& words, std::string& error);

  Mode mode() const { return mode_; }
  // Looks and answers; `dt` is the frame's real seconds.
  Action act(engine::World& world, float dt);
  // Lifts its fingers (the end of a plan step).
  void let_go(engine::World& world);

  bool tapped() const { return tapped_; }
  const LaneDriver* driver() const { return driver_.get(); }

 private:
  Pilot(Mode mode, std::string arg) : mode_(mode), arg_(std::move(arg)) {}
  void hurry_intro(engine::World& world, const std::vector<engine::Component*>& buttons);
  engine::DriveInput drive_to(engine::World& world, engine::GameObject& car, std::optional<engine::Vec3> goal,
                              bool direct, float dt);
  std::optional<engine::Vec3> evasion_goal(engine::World& world, engine::Vec3 at);
  engine::DriveInput ram_car(engine::GameObject& car, engine::GameObject& prey);
  bool hold_for_stop(engine::World& world, float kmh, float dt);
  void rush(engine::GameObject& car, const engine::GameObject* target);

  Mode mode_;
  std::string arg_;
  std::unique_ptr<LaneDriver> driver_;
  engine::GameObject* driver_car_ = nullptr;
  Finger fast_forward_{7};
  bool tapped_ = false;
  // Throttled looks: the city holds thousands of objects.
  float look_in_ = 0;
  std::optional<engine::Vec3> look_goal_;
  float evade_for_ = 0;
  float drift_phase_ = 0;
  // Ramming props (boxes): the ones of its tag to take and the others to keep clear of.
  BoxHunter hunter_;
  std::vector<engine::Ref<engine::GameObject>> take_, avoid_;
  engine::Ref<engine::GameObject> prey_;  // the thing rammed, followed every step
  std::vector<vehicle::RoadUser> others_;
  float others_in_ = 0;
  // The driving lesson's stops still to be stood at, looked for with the cars around.
  std::vector<engine::Ref<engine::GameObject>> stops_;
  // The stop prompt: held since, and served (it asked and the car stood) until it goes.
  float stopped_for_ = 0;
  bool stop_served_ = false;
  // Rushing: gates have come up, so every target from here on is driven through.
  bool through_gates_ = false;
};

}  // namespace autopilot
