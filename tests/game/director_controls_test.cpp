// The level director's in-level controls: the level 2 engine start, the control scheme buttons
// and the extra camera of the chosen car.
#include "director_world.h"
#include "game/core/stored_keys.h"

namespace {

using namespace director_test;

class DirectorControls : public DirectorWorld {};

TEST_F(DirectorControls, TheEngineStartHidesTheLowerCarsThenHandsOverCarTwoAfterItsWait) {
  initial = {{"player2", false}, {"player3", true}, {"engersound", false}, {"men", false}};
  play(2, 2);
  until_scaled(24.1);
  ASSERT_TRUE(on("startenger"));
  ASSERT_TRUE(on("playerempty2"));
  EXPECT_FALSE(obj("animup")->get<engine::Animation>()->enabled());
  obj("musicopenword")->set_active(true);
  switches().clear();

  director().startbtn();
  // At once: music off, cars 0 and 1 hidden (car 3 left alone), the button gone, the engine sound on.
  EXPECT_EQ(switched(0, 1e9),
            (std::vector<std::string>{"-musicopenword", "-player0", "-player1", "-startenger", "+engersound"}));
  EXPECT_TRUE(obj("animup")->get<engine::Animation>()->enabled());
  EXPECT_TRUE(car(2).enabled());
  EXPECT_EQ(rig().target.get(), &car(2));
  EXPECT_FALSE(on("player2"));
  EXPECT_TRUE(on("player3"));

  const double pressed = world.time().scaled;
  while (world.time().scaled < pressed + 1.4) frames(1);
  EXPECT_FALSE(on("player2"));
  while (world.time().scaled < pressed + 1.55) frames(1);
  EXPECT_TRUE(on("player2"));
  EXPECT_TRUE(on_marker("player2", "posdriving"));
  EXPECT_EQ(car(2).maxspeed, 60);
  EXPECT_FLOAT_EQ(body(2).drag, 0.01f);
  EXPECT_FLOAT_EQ(rig().distance, 6.5f);
  EXPECT_FLOAT_EQ(rig().height, 1.6f);
  for (const char* gone : {"camera1", "levels2", "road33", "exitbtn", "cutscenesound", "gamesound", "playerempty2",
                           "engersound", "letssound", "arrowsp", "men"})
    EXPECT_FALSE(on(gone)) << gone;
  for (const char* shown : {"soundengine", "vehcamera", "level3", "road1", "road2", "playbtn", "drivingsoundgame"})
    EXPECT_TRUE(on(shown)) << shown;
}

TEST_F(DirectorControls, TheEngineStartWithCarZeroHidesNoOtherCarAndIgnoresTheLevel) {
  initial = {{"player1", true}, {"player2", true}, {"player3", true}};
  play(5, 0);  // the button works in any level
  switches().clear();
  director().startbtn();
  for (const Switch& s : switches()) EXPECT_EQ(s.what.find("player"), std::string::npos) << s.what;
  const double pressed = world.time().scaled;
  while (world.time().scaled < pressed + 1.55) frames(1);
  EXPECT_TRUE(on_marker("player0", "posdriving"));
  EXPECT_FLOAT_EQ(rig().distance, 8.08f);
  EXPECT_FALSE(on("levels5"));
  for (int c = 1; c < 4; ++c) EXPECT_TRUE(on("player" + std::to_string(c)));
}

TEST_F(DirectorControls, TheLastSchemeButtonWins) {
  play(3, 0);
  director().Streeingctrl1();
  EXPECT_EQ(vehicle::settings().input_mode, vehicle::InputMode::steering_wheel);
  EXPECT_EQ(stored::Control.get(), 0);
  EXPECT_TRUE(stored::Control.exists());
  director().Buttonctrl1();
  EXPECT_EQ(vehicle::settings().input_mode, vehicle::InputMode::touch_buttons);
  EXPECT_EQ(stored::Control.get(), 1);
}

TEST_F(DirectorControls, TheExtraCameraIsTheChosenCarsOnly) {
  const char* cameras[] = {"cameraa11", "camera22", "camera33", "camera44"};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    initial.clear();
    for (const char* name : cameras) initial[name] = false;
    play(3, c);
    director().cam();
    for (int other = 0; other < 4; ++other) EXPECT_EQ(on(cameras[other]), other == c) << cameras[other];
    director().cam1();
    for (const char* name : cameras) EXPECT_FALSE(on(name)) << name;
  }
}

TEST_F(DirectorControls, TheCameraFollowsTheDrivenCarAndHandsTheViewToTheWalkerAndBack) {
  initial = {{"controllon", false}, {"personcontrol", false}};
  play(3, 0);
  until_scaled(17.1);
  engine::Camera* car_view = obj("vehcamera")->get<engine::Camera>();
  EXPECT_EQ(engine::Camera::active(world), car_view);
  EXPECT_EQ(rig().followed(), &car(0));

  // Out of the car: the walker's camera draws, the car holds its brakes.
  director().exitbtngame();
  frames(1);
  EXPECT_EQ(engine::Camera::active(world), obj("controllon")->get<engine::Camera>());
  EXPECT_FALSE(on("vehcanver"));

  // Boarding car 2 (as the walker's script does it) without setting the camera's target: the rig
  // follows the car that now takes the player's input.
  gamemanager::carrnum = 2;
  car(2).set_enabled(true);
  obj("controllon")->set_active(false);
  obj("vehcamera")->set_active(true);
  frames(1);
  EXPECT_EQ(engine::Camera::active(world), car_view);
  EXPECT_EQ(rig().followed(), &car(2));
}

}  // namespace
