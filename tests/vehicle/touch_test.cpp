/*
 * Checks how on-screen widgets become driving and walking input. Tests hold buttons or set slider
 * values, run a frame so the controls pass them on, then read the touch source or watch a car
 * respond. The input mode and steering feel live in the shared settings(), and a change of mode
 * recentres the sliders on the next frame. A slider moved together with a mode change would
 * therefore lose its value, so the mode has to be in force first.
 */
#include "track_fixture.h"
#include "vehicle/touch_controls.h"

namespace vehicle::test {
namespace {

class TouchTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    canvas = world.create_object("Controls");
    canvas->add<engine::Canvas>();
    controls = canvas->add<DrivingControls>();
    // The groups come first because the lookups and the buttons' parents below need them. Gas,
    // brake and handbrake hang directly on the canvas, so hiding a mode's group does not hide
    // them.
    for (const char* g : {"Buttons", "Tilt", "Wheel"}) world.create_object(g, canvas);
    controls->buttons_group = canvas->child("Buttons");
    controls->tilt_group = canvas->child("Tilt");
    controls->wheel_group = canvas->child("Wheel");
    controls->gas = button("Gas", canvas);
    controls->brake = button("Brake", canvas);
    controls->handbrake = button("Handbrake", canvas);
    controls->left = button("Left", canvas->child("Buttons"));
    controls->right = button("Right", canvas->child("Buttons"));
    controls->wheel = world.create_object("Drag", canvas->child("Wheel"))->add<engine::Slider>();
    controls->tilt = world.create_object("Pad", canvas->child("Tilt"))->add<engine::Slider>();
    // Sliders run from 0 to 1 with straight ahead at 0.5, so both start in the middle and no test
    // begins with the steering turned.
    controls->wheel->set_value(0.5f);
    controls->tilt->set_value(0.5f);
  }
  engine::Button* button(const char* name, engine::GameObject* parent) {
    return world.create_object(name, parent)->add<engine::Button>();
  }
  // Reads the touch source alone, so input from other sources cannot hide a missing value.
  engine::DriveInput touch() { return engine::input_sources(world).drive(engine::InputSources::touch); }
  engine::GameObject* canvas = nullptr;
  DrivingControls* controls = nullptr;
};

TEST_F(TouchTest, ShowsOnlyTheActiveModesWidgets) {
  struct Case {
    InputMode mode;
    bool buttons, tilt, wheel;
  };
  // Each mode follows a different one, so a group shown for one case must also be hidden again for
  // the next.
  for (Case k : {Case{InputMode::touch_buttons, true, false, false}, Case{InputMode::tilt, false, true, false},
                 Case{InputMode::steering_wheel, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    settings().input_mode = k.mode;
    run(1.0 / 60);
    EXPECT_EQ(canvas->child("Buttons")->active_self(), k.buttons);
    EXPECT_EQ(canvas->child("Tilt")->active_self(), k.tilt);
    EXPECT_EQ(canvas->child("Wheel")->active_self(), k.wheel);
  }
}

TEST_F(TouchTest, WheelAndPadStartStraightAhead) {
  controls->wheel->set_value(1);  // sliders start full up
  controls->tilt->set_value(0);
  controls->set_enabled(false);
  controls->set_enabled(true);
  EXPECT_FLOAT_EQ(controls->wheel->value(), 0.5f);
  EXPECT_FLOAT_EQ(controls->tilt->value(), 0.5f);
  settings().input_mode = InputMode::steering_wheel;
  run(1.0 / 60);
  controls->wheel->set_value(0.9f);
  run(1.0 / 60);
  // 0.9 is 0.8 of full lock, or about 0.79 after the dead zone. The looser limit leaves room for
  // the wheel's own return during the frame.
  EXPECT_GT(touch().steer, 0.5f);
  settings().input_mode = InputMode::tilt;
  run(1.0 / 60);
  EXPECT_FLOAT_EQ(controls->wheel->value(), 0.5f) << "a mode change starts straight again";
}

TEST_F(TouchTest, HoldButtonsDriveWhileHeld) {
  settings().input_mode = InputMode::touch_buttons;
  run(1.0 / 60);
  controls->gas->begin_hold();
  controls->left->begin_hold();
  controls->handbrake->begin_hold();
  run(1.0 / 60);
  EXPECT_EQ(touch().throttle, 1);
  EXPECT_EQ(touch().steer, -1);
  EXPECT_TRUE(touch().handbrake);
  EXPECT_EQ(touch().brake, 0);
  controls->gas->end_hold();
  controls->left->end_hold();
  controls->right->begin_hold();
  controls->brake->begin_hold();
  run(1.0 / 60);
  EXPECT_EQ(touch().throttle, 0);
  EXPECT_EQ(touch().steer, 1);
  EXPECT_EQ(touch().brake, 1);
  // Hidden controls let go of the car at once.
  canvas->set_active(false);
  // Right and brake are still held and no frame has run since the canvas was hidden, so hiding it
  // must itself clear the input.
  EXPECT_EQ(touch(), engine::DriveInput{});
}

TEST_F(TouchTest, SteeringPerMode) {
  engine::InputSources& feed = engine::input_sources(world);
  struct Case {
    const char* what;
    InputMode mode;
    float wheel, pad;
    std::optional<float> tilt, pointer;
    float steer;
  };
  // A slider at v steers by (v - 0.5) * 2; the 0.06 dead zone is then cut off and the rest
  // stretched back to full range. So 0.375 gives -0.25 and then about -0.202, while 0.52 gives
  // 0.04, which counts as 0. Sensor tilt is doubled and limited: 0.25 becomes 0.5 before the dead
  // zone, and -0.9 ends at -1. Rows that rely on a moved slider follow a row of the same mode, so
  // no recentring undoes them.
  const Case cases[] = {
      {"wheel straight", InputMode::steering_wheel, 0.5f, 0.5f, {}, {}, 0},
      {"wheel full right", InputMode::steering_wheel, 1, 0.5f, {}, {}, 1},
      {"wheel a quarter left", InputMode::steering_wheel, 0.375f, 0.5f, {}, {}, -(0.25f - 0.06f) / 0.94f},
      {"wheel in the dead zone", InputMode::steering_wheel, 0.52f, 0.5f, {}, {}, 0},
      {"tilt sensor", InputMode::tilt, 0.5f, 0.5f, 0.25f, {}, (0.5f - 0.06f) / 0.94f},
      {"tilt sensor past full", InputMode::tilt, 0.5f, 0.5f, -0.9f, {}, -1},
      {"sensor wins over pointer", InputMode::tilt, 0.5f, 0.5f, 0.0f, 1.0f, 0},
      {"pointer far left", InputMode::tilt, 0.5f, 0.5f, {}, 0.0f, -1},
      {"finger on the pad", InputMode::tilt, 0.5f, 1, {}, {}, 1},
      {"buttons ignore the wheel", InputMode::touch_buttons, 1, 1, 0.5f, 1.0f, 0},
  };
  controls->wheel_return_per_second = 0;  // the wheel is held where the case puts it
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    settings().input_mode = k.mode;
    controls->wheel->set_value(k.wheel);
    controls->tilt->set_value(k.pad);
    // Assigned in every case, even when empty, so that a reading from the row before does not
    // linger and win.
    feed.tilt = k.tilt;
    feed.pointer_x = k.pointer;
    run(1.0 / 60);
    EXPECT_NEAR(touch().steer, k.steer, 1e-4f);
  }
}

TEST_F(TouchTest, ThePlayersSteeringFeelScalesTiltAndWheelButNotTheButtons) {
  struct Case {
    const char* what;
    InputMode mode;
    float wheel, sensitivity, dead_zone, steer;
  };
  // With no dead zone, 0.625 is a quarter lock and doubles to 0.5, while 0.875 would reach 1.5 and
  // stops at 1. With a zone of 0.2, 0.8 is 0.6 of lock and gives 0.4 / 0.8 = 0.5. A dead zone of
  // -1 means unset, so the controls' 0.06 applies.
  const Case cases[] = {
      {"twice as keen", InputMode::steering_wheel, 0.625f, 2, 0, 0.5f},
      {"keen stops at full lock", InputMode::steering_wheel, 0.875f, 2, 0, 1},
      {"half as keen", InputMode::steering_wheel, 1, 0.5f, 0, 0.5f},
      {"the player's dead zone", InputMode::steering_wheel, 0.55f, 1, 0.2f, 0},
      {"past the dead zone", InputMode::steering_wheel, 0.8f, 1, 0.2f, (0.6f - 0.2f) / 0.8f},
      {"the controls' own zone when unset", InputMode::steering_wheel, 0.52f, 1, -1, 0},
      {"tilt pad too", InputMode::tilt, 0.5f, 2, 0, 0.5f},
      {"buttons are full lock whatever", InputMode::touch_buttons, 0.5f, 0.5f, 0, 1},
  };
  controls->wheel_return_per_second = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    settings().input_mode = k.mode;
    settings().steer_sensitivity = k.sensitivity;
    settings().steer_dead_zone = k.dead_zone;
    // Lets the mode change recentre the sliders before the case sets its own value; the second run
    // then turns that value into steering.
    run(1.0 / 60);
    if (k.mode == InputMode::touch_buttons) controls->right->begin_hold();
    (k.mode == InputMode::tilt ? controls->tilt : controls->wheel)->set_value(k.mode == InputMode::tilt ? 0.625f : k.wheel);
    run(1.0 / 60);
    EXPECT_NEAR(touch().steer, k.steer, 1e-4f);
  }
  controls->right->end_hold();
  // Back to neutral: a sensitivity of 1 leaves the steering unscaled, and -1 hands the dead zone
  // back to the controls.
  settings().steer_sensitivity = 1;
  settings().steer_dead_zone = -1;
}

TEST_F(TouchTest, AutomaticThrottleHoldsTheGasUntilTheBrakeIsHeld) {
  settings().input_mode = InputMode::touch_buttons;
  settings().auto_throttle = true;
  run(1.0 / 60);
  EXPECT_EQ(touch().throttle, 1);
  // The brake overrides the automatic gas, so the two are not applied together.
  controls->brake->begin_hold();
  run(1.0 / 60);
  EXPECT_EQ(touch().throttle, 0);
  EXPECT_EQ(touch().brake, 1);
  controls->brake->end_hold();
  settings().auto_throttle = false;
  run(1.0 / 60);
  EXPECT_EQ(touch().throttle, 0) << "off: the gas only while held";
}

TEST_F(TouchTest, AReleasedWheelTurnsBackToStraightAhead) {
  settings().input_mode = InputMode::steering_wheel;
  run(1.0 / 60);
  // Setting the value without a hold leaves the wheel released, so it starts back at once. It must
  // be between the end and the middle after 0.1 s and exactly at 0.5 by 0.3 s, which also rules
  // out swinging past the centre.
  controls->wheel->set_value(1);
  run(0.1);
  float partway = controls->wheel->value();
  EXPECT_LT(partway, 1.0f);
  EXPECT_GT(partway, 0.5f);
  run(0.2);
  EXPECT_FLOAT_EQ(controls->wheel->value(), 0.5f);
  EXPECT_FLOAT_EQ(touch().steer, 0);
}

TEST_F(TouchTest, TheCarHearsTheTouchSource) {
  ground();
  Car* c = car();
  settings().input_mode = InputMode::touch_buttons;
  // Gives the car a second on the ground before the gas, so the speed checked comes from the held
  // button.
  run(1);
  controls->gas->begin_hold();
  run(2);
  EXPECT_GT(c->speed(), 15);
}

TEST_F(TouchTest, WalkPadWalks) {
  engine::GameObject* pad = world.create_object("Pad");
  auto* w = pad->add<WalkPad>();
  w->up = button("Up", pad);
  w->left = button("Left", pad);
  w->run = button("Run", pad);
  w->up->begin_hold();
  w->left->begin_hold();
  w->run->begin_hold();
  run(1.0 / 60);
  // No other source is walking, so the combined input is the pad's alone. Up and left together
  // give a full 1 on both axes, not a shortened diagonal.
  engine::WalkInput in = engine::input_sources(world).combined_walk();
  EXPECT_EQ(in.move.x, -1);
  EXPECT_EQ(in.move.y, 1);
  EXPECT_TRUE(in.run);
  w->set_enabled(false);
  // The buttons are still held and no frame has run, so switching the pad off must clear its input
  // straight away.
  EXPECT_EQ(engine::input_sources(world).combined_walk(), engine::WalkInput{});
}

}  // namespace
}  // namespace vehicle::test
